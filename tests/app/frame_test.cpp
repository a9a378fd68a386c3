// A whole frame: every element, in order, over the background.
#include <gtest/gtest.h>

#include <cstring>

#include "app/frame.h"
#include "present/draw.h"
#include "support/headless_game.h"

namespace {

using FrameTest = GameTest;

// Compares DrawFrame's picture byte for byte with one put together by hand: background, player
// one, player two, ball, scores.
TEST_F(FrameTest, FrameDrawsEveryElementInOrder) {
  StartMatch();
  SDL_FillRect(ctx.screen, nullptr, 0);
  ctx.match.scoreboard.points1 = 7;
  DrawFrame(ctx);
  // The copy supplies a surface of the same size and format; the background is then drawn over its
  // pixels.
  SDL_Surface* ref = SDL_ConvertSurface(ctx.screen, ctx.screen->format, SDL_SWSURFACE);
  DrawBackground(ref, ctx.background);
  DrawPlayer(ctx.match.player1, ctx.sprites.player1, ref);
  DrawPlayer(ctx.match.player2, ctx.sprites.player2, ref);
  DrawBall(ctx.match.ball, ctx.sprites.ball, ref);
  DrawScores(ctx.match.scoreboard, ctx.sprites.digits, ref);
  EXPECT_EQ(std::memcmp(ref->pixels, ctx.screen->pixels, static_cast<size_t>(ref->pitch) * 480), 0);
  SDL_FreeSurface(ref);
}

}  // namespace
