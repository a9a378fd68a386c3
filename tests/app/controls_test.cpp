// The controls: the CPU opponent's rule and which buttons each mode reads.
#include <gtest/gtest.h>

#include "app/buttons.h"
#include "app/context.h"
#include "app/controls.h"
#include "app/match.h"

namespace {

// Tests how the six input slots are filled. The first test calls CpuOpponent directly with
// positions on either side of its thresholds. The second holds one button at a time, runs
// GatherTickInput and then ReadControls, and expects one slot set or none.
TEST(CpuOpponent, FollowsTheRuleCaseByCase) {
  // With the ball at 319.9 the player goes right at 469, stands from 470 to 490 and goes left at
  // 491. With it at 400 he goes right at 410, stands at 411 and 424, goes right at 425 and left at
  // 426. Ball heights of 260.5 and 299.9 bring a jump, 260 and 300 do not.
  struct Case {
    float bx, by;
    int px;
    uint8_t left, right, jump;
  } cases[] = {
      {319.9f, 280.0f, 469, 0, 1, 0}, {319.9f, 280.0f, 470, 0, 0, 0}, {319.9f, 280.0f, 490, 0, 0, 0},
      {319.9f, 280.0f, 491, 1, 0, 0}, {320.0f, 280.0f, 480, 1, 0, 1}, {400.0f, 100.0f, 410, 0, 1, 0},
      {400.0f, 100.0f, 411, 0, 0, 0}, {400.0f, 100.0f, 424, 0, 0, 0}, {400.0f, 100.0f, 425, 0, 1, 0},
      {400.0f, 100.0f, 426, 1, 0, 0}, {400.0f, 260.0f, 411, 0, 0, 0}, {400.0f, 260.5f, 411, 0, 0, 1},
      {400.0f, 299.9f, 411, 0, 0, 1}, {400.0f, 300.0f, 411, 0, 0, 0},
  };
  for (const Case& c : cases) {
    InputFrame input{};
    input.slot[3] = input.slot[4] = input.slot[5] = 9;  // every slot must be written
    CpuOpponent(c.bx, c.by, c.px, input);
    EXPECT_EQ(input.slot[3], c.left) << c.bx << " " << c.by << " " << c.px;
    EXPECT_EQ(input.slot[4], c.right) << c.bx << " " << c.by << " " << c.px;
    EXPECT_EQ(input.slot[5], c.jump) << c.bx << " " << c.by << " " << c.px;
  }
}

TEST(ReadControls, EachModeReadsItsOwnButtons) {
  GameContext ctx;
  ctx.match = FirstMatchState();
  ctx.match.ball.x = 100.0f;  // far side: the CPU heads home and does not jump
  ctx.match.ball.y = 280.0f;
  // 480 lies between 470 and 490, where the CPU stands still, so its slots stay 0 in the VsCpu
  // rows.
  ctx.match.player2.x = 480;
  // Player one's jump has a different button in each mode, so both buttons are tried in both
  // modes.
  struct Case {
    GameMode mode;
    int held;
    int slot;  // the one slot set, or -1
  } cases[] = {
      {GameMode::VsCpu, Button::P1Left, 0},
      {GameMode::VsCpu, Button::P1Right, 1},
      {GameMode::VsCpu, Button::P1JumpVsCpu, 2},
      {GameMode::VsCpu, Button::P1JumpTwoPlayer, -1},
      {GameMode::VsCpu, Button::P2Jump, -1},
      {GameMode::VsCpu, Button::P2Left, -1},
      {GameMode::VsCpu, Button::P2Right, -1},
      {GameMode::TwoPlayer, Button::P1JumpVsCpu, -1},
      {GameMode::TwoPlayer, Button::P1Left, 0},
      {GameMode::TwoPlayer, Button::P1Right, 1},
      {GameMode::TwoPlayer, Button::P1JumpTwoPlayer, 2},
      {GameMode::TwoPlayer, Button::P2Left, 3},
      {GameMode::TwoPlayer, Button::P2Right, 4},
      {GameMode::TwoPlayer, Button::P2Jump, 5},
  };
  for (const Case& c : cases) {
    uint8_t held[ButtonCount] = {};
    held[c.held] = 1;
    UseScriptedButtons(held);
    ctx.match.mode = c.mode;
    TickInput gathered;
    GatherTickInput(ctx, gathered);
    InputFrame input{};
    ReadControls(ctx.match, gathered, input);
    // All six slots are compared, so a button that also reached a wrong slot fails; with -1 every
    // slot must be 0.
    for (int s = 0; s < 6; ++s)
      EXPECT_EQ(input.slot[s], s == c.slot ? 1 : 0) << static_cast<int>(c.mode) << " " << c.held << " " << s;
  }
  UseScriptedButtons(nullptr);
}

}  // namespace
