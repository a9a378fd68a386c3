// The headless client's player: the CPU opponent's rule for its side, with seeded whims.
#pragma once
#include <cstdint>
#include <random>

#include "court/match_state.h"

class BotPolicy {
 public:
  BotPolicy(int side, uint64_t seed) : side_(side), random_(seed) {}
  // The buttons (ButtonLeft, ButtonRight, ButtonJump) to hold for the next tick, from the
  // match as this client shows it.
  uint8_t Buttons(const MatchState& match);

 private:
  int side_;
  std::mt19937_64 random_;
  int whimTicks_ = 0;
  uint8_t whim_ = 0;
};
