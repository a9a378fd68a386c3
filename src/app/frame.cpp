// One complete frame of the game: background, players, ball, scores, then the flip.
#include "app/frame.h"

#include "app/context.h"
#include "app/scoreboard.h"
#include "present/draw.h"

int DrawFrame(const GameContext& ctx) {
  DrawBackground(ctx.screen, ctx.background);
  DrawPlayer(ctx.player1, ctx.screen);
  DrawPlayer(ctx.player2, ctx.screen);
  DrawBall(ctx.ball, ctx.screen);
  DrawScores(ctx.scoreboard, ctx.screen);
  return PresentFrame(ctx.screen);
}

void DrawScores(const Scoreboard* scoreboard, SDL_Surface* screen) {
  DrawNumber(scoreboard->digits, scoreboard->points1, 20, screen);
  DrawNumber(scoreboard->digits, scoreboard->points2, 550, screen);
}
