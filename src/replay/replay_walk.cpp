// A replay stepped as its room stepped it: the game's two-player match, a new match at once
// after one ends.
#include "replay/replay_walk.h"

#include "court/state_codec.h"
#include "net/match_sim.h"

// Steps both sides' buttons through a fresh match simulation, noting a mark wherever a point,
// fault or match end occurs. The recorder packs buttons into runs as they arrive, then unpacks
// them and sends the result through the same walk, so a finished file's marks and final hash come
// from its own buttons.
ReplayWalk WalkReplay(const ReplayFile& replay, uint32_t saveEvery) {
  ReplayWalk walk;
  MatchSim sim;
  sim.Reset();
  const uint32_t ticks = replay.Ticks();
  if (saveEvery) {
    // One copy for the start plus one per full interval: 250 ticks at 100 give three, after ticks
    // 0, 100 and 200.
    walk.saves.reserve(ticks / saveEvery + 1);
    walk.saves.push_back(sim.State());
  }
  for (uint32_t tick = 1; tick <= ticks; ++tick) {
    sim.Advance(replay.buttons1[tick - 1], replay.buttons2[tick - 1], false);
    bool scored = false;
    for (const TickEvent& event : sim.Events()) {
      scored |= event.kind == TickEventKind::Point || event.kind == TickEventKind::Fault;
    }
    uint8_t points1 = 0, points2 = 0;
    const bool ended = sim.MatchEnded(points1, points2);
    if (scored) {
      // The match that a point ended is already replaced: its score is the final one.
      if (!ended) {
        points1 = static_cast<uint8_t>(sim.State().scoreboard.points1);
        points2 = static_cast<uint8_t>(sim.State().scoreboard.points2);
      }
      walk.marks.push_back(ReplayMark{tick, ReplayMark::Kind::Point, points1, points2});
    }
    // A scoring tick that also ends the match leaves two marks, Point first, with equal scores.
    if (ended) walk.marks.push_back(ReplayMark{tick, ReplayMark::Kind::Match, points1, points2});
    if (saveEvery && tick % saveEvery == 0) walk.saves.push_back(sim.State());
  }
  walk.finalHash = sim.Hash();
  return walk;
}

void ReplayRecorder::Add(uint8_t buttons1, uint8_t buttons2) {
  ++ticks_;
  // Only the newest run can grow, which keeps tick order: pairs A, A, B, A make runs of 2, 1 and
  // 1.
  if (!runs_.empty() && runs_.back().buttons1 == buttons1 && runs_.back().buttons2 == buttons2) {
    ++runs_.back().length;
    return;
  }
  runs_.push_back(Run{buttons1, buttons2, 1});
}

ReplayFile ReplayRecorder::Finish(int64_t startUtc) const {
  ReplayFile file;
  file.stateEncoding = StateEncodingVersion;
  file.startUtc = startUtc;
  file.buttons1.reserve(ticks_);
  file.buttons2.reserve(ticks_);
  for (const Run& run : runs_) {
    file.buttons1.insert(file.buttons1.end(), run.length, run.buttons1);
    file.buttons2.insert(file.buttons2.end(), run.length, run.buttons2);
  }
  // Needs both button lists filled first; 0 skips the match copies, unused here.
  ReplayWalk walk = WalkReplay(file, 0);
  file.finalHash = walk.finalHash;
  file.marks = std::move(walk.marks);
  return file;
}
