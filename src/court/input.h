// The six per-tick flags that drive both players: the only thing players read.
#pragma once
#include <cstdint>

// Slots: 0 p1 left, 1 p1 right, 2 p1 jump, 3 p2 left, 4 p2 right, 5 p2 jump.
struct InputFrame {
  uint8_t slot[6];
};
