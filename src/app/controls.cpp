// What the next tick reads from the buttons, the keys standing in for them and the pads.
#include "app/controls.h"

#include "app/buttons.h"
#include "app/context.h"
#include "app/pad.h"

namespace {

// Only the buttons the mode reads are asked for: a few SDL calls a tick, as ever.
constexpr int vsCpuButtons[] = {Button::P1Left, Button::P1Right, Button::P1JumpVsCpu};
constexpr int twoPlayerButtons[] = {Button::P1Left, Button::P1Right, Button::P1JumpTwoPlayer,
                                    Button::P2Left, Button::P2Right, Button::P2Jump};

template <size_t N>
uint32_t HeldOf(const GameContext& ctx, const int (&buttons)[N]) {
  uint32_t held = 0;
  for (int button : buttons)
    if (ButtonHeld(ctx.joystick, button)) held |= 1u << button;
  return held;
}

}  // namespace

void GatherTickInput(const GameContext& ctx, TickInput& input) {
  input = QuietInput();
  const bool twoPlayer = ctx.match.mode == GameMode::TwoPlayer;
  input.buttons = twoPlayer ? HeldOf(ctx, twoPlayerButtons) : HeldOf(ctx, vsCpuButtons);
  ReadPads(ctx.joystick, twoPlayer, input.pads);
}
