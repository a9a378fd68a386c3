// Buttons and the CPU opponent turned into each tick's InputFrame.
#pragma once
#include "court/input.h"

struct GameContext;

void ReadControls(const GameContext& ctx, InputFrame& input);
// Player 2's three slots from the ball's position and player 2's x.
void CpuOpponent(float bx, float by, int px, InputFrame& input);
