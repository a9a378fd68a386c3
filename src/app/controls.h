// What the next tick reads from the buttons, the keys standing in for them and the pads.
#pragma once
#include "court/step.h"

struct GameContext;

// The held buttons the tick's mode reads and the pads' moves. The switch request and
// the new match's pictures are RunTick's to add.
void GatherTickInput(const GameContext& ctx, TickInput& input);
