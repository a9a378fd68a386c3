// Watching a replay: any tick at once (from the copies of the match kept along it), playing at
// a chosen speed, pausing, stepping a frame, jumping from point to point. No window or sound:
// the desktop and the page draw and play what it holds.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "court/match_state.h"
#include "court/tick_events.h"
#include "net/match_sim.h"
#include "replay/replay_file.h"
#include "replay/replay_walk.h"

// What the viewer's keys and buttons ask for.
enum class ViewerCommand {
  PlayPause,
  Back,          // a second back
  Forward,       // a second on
  BackFar,       // ten seconds back
  ForwardFar,    // ten seconds on
  PreviousPoint,
  NextPoint,
  Home,
  End,
  Slower,
  Faster,
  FrameBack,     // a tick back, pausing
  FrameForward,  // a tick on, pausing
  ToggleButtons, // each side's held buttons shown on the court, or not
};

// The playing speeds, in quarters of the game's own: 1/4x, 1/2x, 1x, 2x and 4x.
constexpr int ViewerSpeedQuarters[] = {1, 2, 4, 8, 16};
constexpr int ViewerSpeedCount = 5;
constexpr int ViewerNormalSpeed = 2;

enum class ReplayOpenError {
  None,
  OtherEncoding,  // the game that played it encoded its state otherwise
  OtherGame,      // its buttons do not step to its final hash: another version of the game
};

class ReplayViewer {
 public:
  // A copy of the match every second: a seek steps at most 99 ticks.
  static constexpr uint32_t SaveEvery = 100;
  static constexpr uint32_t TicksPerSecond = 100;

  // Steps the whole replay once, keeping its copies of the match; starts at tick 0, playing.
  ReplayOpenError Open(ReplayFile file);

  const ReplayFile& File() const { return file_; }
  const std::vector<ReplayMark>& Marks() const { return walk_.marks; }
  uint32_t Ticks() const { return file_.Ticks(); }
  // The match shown is the one after this tick (0: before the first).
  uint32_t Tick() const { return tick_; }
  const MatchState& State() const { return sim_.State(); }
  // What the last tick stepped by Play or FrameForward did; empty after a seek.
  const TickEvents& Events() const { return sim_.Events(); }
  // The buttons `side` (1 or 2) held in the tick shown; none at tick 0.
  uint8_t Held(int side) const;

  // The match after `tick` (past the end: the last).
  void Seek(uint32_t tick);
  // The end of the previous point (at least a second back, so that pressing again goes on
  // back), or the start; the end of the next, or the end of the replay.
  uint32_t PreviousPoint() const;
  uint32_t NextPoint() const;

  void Command(ViewerCommand command);
  bool Paused() const { return paused_; }
  int Speed() const { return speed_; }  // an index of ViewerSpeedQuarters
  bool ShowButtons() const { return showButtons_; }
  // Sounds belong to the game's own speed only.
  bool Audible() const { return !paused_ && speed_ == ViewerNormalSpeed; }
  // Steps the ticks that `elapsedUs` of play holds at the current speed (at most a tenth of a
  // second's worth), calling `each` after every tick with its events and whether it ended a
  // match; pauses at the end. Returns the ticks stepped.
  int Play(int64_t elapsedUs, const std::function<void(const TickEvents&, bool)>& each = {});

 private:
  void StepOne();

  ReplayFile file_;
  ReplayWalk walk_;
  MatchSim sim_;
  uint32_t tick_ = 0;
  bool paused_ = false;
  int speed_ = ViewerNormalSpeed;
  bool showButtons_ = false;
  int64_t owedQuarterUs_ = 0;  // play time not yet stepped, in quarter-microseconds of the game
};

// "m:ss" of a tick count.
std::string ViewerClockText(uint32_t ticks);
