// This client's player's buttons: every local control drives it, whichever side it plays.
#include "online/local_buttons.h"

#include "app/buttons.h"
#include "app/context.h"
#include "app/pad.h"
#include "court/step.h"
#include "net/protocol.h"

// Merges both players' controls and two pads into one button mask. Sources are ORed and opposite
// directions do not cancel: P1Left with P2Right gives 1 | 2 = 3.
uint8_t LocalButtons(const GameContext& ctx) {
  uint8_t buttons = 0;
  auto held = [&](int a, int b) { return ButtonHeld(ctx.joystick, a) || ButtonHeld(ctx.joystick, b); };
  if (held(Button::P1Left, Button::P2Left)) buttons |= ButtonLeft;
  if (held(Button::P1Right, Button::P2Right)) buttons |= ButtonRight;
  if (held(Button::P1JumpTwoPlayer, Button::P2Jump)) buttons |= ButtonJump;
  uint8_t pads[2] = {};
  ReadPads(ctx.joystick, true, pads);
  const uint8_t moves = pads[0] | pads[1];
  // Translated bit by bit, so PadMove's values need not match the protocol's.
  if (moves & PadMove::Left) buttons |= ButtonLeft;
  if (moves & PadMove::Right) buttons |= ButtonRight;
  if (moves & PadMove::Jump) buttons |= ButtonJump;
  return buttons;
}
