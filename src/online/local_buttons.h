// This client's player's buttons: every local control drives it, whichever side it plays.
#pragma once
#include <cstdint>

struct GameContext;

// ButtonLeft, ButtonRight and ButtonJump from W/A/D, the arrows and both pads.
uint8_t LocalButtons(const GameContext& ctx);
