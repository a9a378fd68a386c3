// Held buttons, pads and the CPU opponent turned into each tick's InputFrame.
#include "court/button_numbers.h"
#include "court/geometry.h"
#include "court/step.h"

namespace {

uint8_t Held(const TickInput& input, int button) { return static_cast<uint8_t>((input.buttons >> button) & 1u); }

// Only raises flags and never clears one, so the slots must already hold this tick's button
// values; a pad and the buttons then work side by side.
void AddPad(uint8_t pad, uint8_t& left, uint8_t& right, uint8_t& jump) {
  if (pad & PadMove::Left) left = 1;
  if (pad & PadMove::Right) right = 1;
  if (pad & PadMove::Jump) jump = 1;
}

}  // namespace

void CpuOpponent(float bx, float by, int px, InputFrame& input) {
  uint8_t& left = input.slot[3];
  uint8_t& right = input.slot[4];
  uint8_t& jump = input.slot[5];
  if (bx < NetAxisF) {
    // Ball on the far side: back to the home stretch around x 480.
    left = px >= 491 ? 1 : 0;
    // From 470 to 490 neither key is held, so the 2-pixel steps settle instead of swinging back
    // and forth.
    right = px <= 469 ? 1 : 0;
    jump = 0;
    return;
  }
  const float x = static_cast<float>(px);
  const float farEdge = bx + 25.0f;
  const float nearEdge = bx + 10.0f;
  // With the ball at 400, x 426 walks left, 411 to 424 stands and 410 walks right. Standing there
  // puts the head's centre 4 to 19 pixels right of the ball, so a header goes left, over the net.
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
  // A standing head reaches up to y 312 (430 - 70 - 48), so this band lies just above it.
  jump = (260.0f < by && by < 300.0f) ? 1 : 0;
}

void ReadControls(const MatchState& match, const TickInput& input, InputFrame& frame) {
  frame.slot[0] = Held(input, Button::P1Left);
  frame.slot[1] = Held(input, Button::P1Right);
  if (match.mode == GameMode::TwoPlayer) {
    frame.slot[2] = Held(input, Button::P1JumpTwoPlayer);
    frame.slot[3] = Held(input, Button::P2Left);
    frame.slot[4] = Held(input, Button::P2Right);
    frame.slot[5] = Held(input, Button::P2Jump);
    AddPad(input.pads[0], frame.slot[0], frame.slot[1], frame.slot[2]);
    AddPad(input.pads[1], frame.slot[3], frame.slot[4], frame.slot[5]);
    return;
  }
  frame.slot[2] = Held(input, Button::P1JumpVsCpu);
  AddPad(input.pads[0], frame.slot[0], frame.slot[1], frame.slot[2]);
  CpuOpponent(match.ball.x, match.ball.y, match.player2.x, frame);
}
