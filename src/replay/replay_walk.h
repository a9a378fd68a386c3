// Stepping a replay's buttons from a room's first state: what a replay must reach, where its
// points and matches ended, and copies of the match along the way for seeking.
#pragma once
#include <cstdint>
#include <vector>

#include "court/match_state.h"
#include "replay/replay_file.h"

struct ReplayWalk {
  uint64_t finalHash = 0;
  std::vector<ReplayMark> marks;
  // saves[k]: the match after tick k * saveEvery (saves[0]: the room's first state).
  std::vector<MatchState> saves;
};

// Steps every tick of `replay` as a room does. `saveEvery` 0 keeps no copies.
ReplayWalk WalkReplay(const ReplayFile& replay, uint32_t saveEvery);

// A room's buttons as they are confirmed, kept in runs (a long room stays small), until the
// room ends and they become a replay file.
class ReplayRecorder {
 public:
  void Add(uint8_t buttons1, uint8_t buttons2);
  uint32_t Ticks() const { return ticks_; }
  // The file: the buttons, stepped once for its marks and its final hash.
  ReplayFile Finish(int64_t startUtc) const;

 private:
  struct Run {
    uint8_t buttons1, buttons2;
    uint32_t length;
  };
  std::vector<Run> runs_;
  uint32_t ticks_ = 0;
};
