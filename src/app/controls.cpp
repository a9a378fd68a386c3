// Buttons and the CPU opponent turned into each tick's InputFrame.
#include "app/controls.h"

#include "app/buttons.h"
#include "app/context.h"

void CpuOpponent(float, float, int, InputFrame& input) {  // TODO(court)
  input.slot[3] = input.slot[4] = input.slot[5] = 0;
}

void ReadControls(const GameContext& ctx, InputFrame& input) {
  for (auto& s : input.slot) s = 0;
  (void)ctx;
}
