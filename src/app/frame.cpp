// One complete frame of the game: background, players, ball, scores, then the flip.
#include "app/frame.h"

#include "app/context.h"
#include "present/draw.h"

// Paints the court into the screen surface and then presents it, returning PresentFrame's result.
// DrawCourt stops before presenting, so a caller can add to the picture first.
int DrawFrame(const GameContext& ctx) {
  DrawCourt(ctx);
  return PresentFrame(ctx.screen);
}

void DrawCourt(const GameContext& ctx) {
  const MatchState& m = ctx.match;
  // Later draws land over earlier ones, so the background must come first.
  DrawBackground(ctx.screen, ctx.background);
  DrawPlayer(m.player1, ctx.sprites.player1, ctx.screen);
  DrawPlayer(m.player2, ctx.sprites.player2, ctx.screen);
  DrawBall(m.ball, ctx.sprites.ball, ctx.screen);
  DrawScores(m.scoreboard, ctx.sprites.digits, ctx.screen);
}

void DrawScores(const Scoreboard& scoreboard, SDL_Surface* digits, SDL_Surface* screen) {
  DrawNumber(digits, scoreboard.points1, 20, screen);
  DrawNumber(digits, scoreboard.points2, 550, screen);
}
