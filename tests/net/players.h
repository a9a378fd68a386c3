// Scripted players for the in-process network's tests.
#pragma once
#include <cstdint>
#include <map>
#include <random>
#include <utility>

// Each client's buttons: held for a seeded while, then others.
struct Players {
  explicit Players(uint64_t seed) : random(seed) {}
  uint8_t operator()(int peer, uint32_t tick) {
    auto& [until, held] = state[peer];
    if (tick >= until) {
      held = static_cast<uint8_t>(random() % 8);
      until = tick + 1 + static_cast<uint32_t>(random() % 40);
    }
    return held;
  }
  std::mt19937_64 random;
  std::map<int, std::pair<uint32_t, uint8_t>> state;
};
