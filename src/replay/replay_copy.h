// A player's own copy of a room's replay, made of the ticks its game confirmed: the buttons the
// server's copy holds too, so the copy steps to the same states. The desktop program writes it,
// the page offers it for download.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "replay/replay_walk.h"

class ReplayCopy {
 public:
  // Both sides' buttons of a confirmed tick, `nowUtc` the time (seconds since 1970). A copy is
  // the room from tick 1 without a gap, since stepping starts from the room's first state: a
  // game that came in later (a spectator) keeps nothing, and one that skipped ticks (back from
  // a drop) keeps those before the gap.
  void Confirmed(uint32_t tick, uint8_t buttons1, uint8_t buttons2, int64_t nowUtc);
  uint32_t Ticks() const { return recorder_.Ticks(); }
  // Ticks were skipped after the ones kept.
  bool Cut() const { return cut_; }
  int64_t StartUtc() const { return startUtc_; }
  // The replay file (WriteReplay), its marks and final hash by stepping.
  std::vector<uint8_t> Bytes() const;

 private:
  ReplayRecorder recorder_;
  int64_t startUtc_ = 0;
  bool cut_ = false;
};

// The copy's file name: the room's start in UTC and its code, "20261218T143000Z-K7QF3M.pvr".
std::string ReplayCopyName(int64_t startUtc, const std::string& code);
