// Buttons and the CPU opponent turned into each tick's InputFrame.
#include "app/controls.h"

#include "app/buttons.h"
#include "app/context.h"
#include "app/match.h"
#include "app/pad.h"
#include "court/ball.h"
#include "court/geometry.h"
#include "court/player.h"

namespace {

uint8_t Held(const GameContext& ctx, int button) { return static_cast<uint8_t>(ButtonHeld(ctx.joystick, button)); }

}  // namespace

void CpuOpponent(float bx, float by, int px, InputFrame& input) {
  uint8_t& left = input.slot[3];
  uint8_t& right = input.slot[4];
  uint8_t& jump = input.slot[5];
  if (bx < NetAxisF) {
    // Ball on the far side: back to the home stretch around x 480.
    left = px >= 491 ? 1 : 0;
    right = px <= 469 ? 1 : 0;
    jump = 0;
    return;
  }
  const float x = static_cast<float>(px);
  const float farEdge = bx + 25.0f;
  const float nearEdge = bx + 10.0f;
  if (farEdge < x) {
    left = 1;
    right = 0;
  } else if (farEdge > x && x > nearEdge) {
    left = 0;
    right = 0;
  } else {
    left = 0;
    right = 1;
  }
  jump = (260.0f < by && by < 300.0f) ? 1 : 0;
}

void ReadControls(const GameContext& ctx, InputFrame& input) {
  input.slot[0] = Held(ctx, Button::P1Left);
  input.slot[1] = Held(ctx, Button::P1Right);
  if (currentMode == GameMode::TwoPlayer) {
    input.slot[2] = Held(ctx, Button::P1JumpTwoPlayer);
    input.slot[3] = Held(ctx, Button::P2Left);
    input.slot[4] = Held(ctx, Button::P2Right);
    input.slot[5] = Held(ctx, Button::P2Jump);
    ReadPads(ctx.joystick, true, input);
    return;
  }
  input.slot[2] = Held(ctx, Button::P1JumpVsCpu);
  ReadPads(ctx.joystick, false, input);
  CpuOpponent(ctx.ball->x, ctx.ball->y, ctx.player2->x, input);
}
