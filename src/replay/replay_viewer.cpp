// The viewer's state: the replay, its copies of the match, the tick shown and how it plays.
#include "replay/replay_viewer.h"

#include <algorithm>
#include <cstdio>

#include "court/state_codec.h"
#include "net/match_sim.h"

namespace {

// Plays a replay by stepping a match simulation through its recorded buttons. Opening walks the
// whole file once, which yields saved states and marks; seeking restores a save and steps on from
// there, while playing turns elapsed time into steps. Both share the tick shown, which must stay
// in line with the simulation's state, and the time still owed, which a seek clears.
constexpr int64_t TickUs = 10000;

}  // namespace

ReplayOpenError ReplayViewer::Open(ReplayFile file) {
  if (file.stateEncoding != StateEncodingVersion) return ReplayOpenError::OtherEncoding;
  ReplayWalk walk = WalkReplay(file, SaveEvery);
  // Stepping must reach the recorded hash. Nothing has been assigned yet, so a refused file leaves
  // the replay already open as it was.
  if (walk.finalHash != file.finalHash) return ReplayOpenError::OtherGame;
  file_ = std::move(file);
  walk_ = std::move(walk);
  paused_ = false;
  speed_ = ViewerNormalSpeed;
  owedQuarterUs_ = 0;
  Seek(0);
  return ReplayOpenError::None;
}

uint8_t ReplayViewer::Held(int side) const {
  // Tick 0 is the state before any buttons; tick n was stepped with entry n - 1.
  if (tick_ == 0) return 0;
  return side == 1 ? file_.buttons1[tick_ - 1] : file_.buttons2[tick_ - 1];
}

void ReplayViewer::Seek(uint32_t tick) {
  tick = std::min(tick, Ticks());
  // Picks the last save at or before the tick, so fewer than SaveEvery steps remain unless the
  // saves end earlier.
  const uint32_t save = std::min(tick / SaveEvery, static_cast<uint32_t>(walk_.saves.size() - 1));
  sim_.Restore(walk_.saves[save]);
  tick_ = save * SaveEvery;
  while (tick_ < tick) StepOne();
  sim_.Restore(sim_.State());
  owedQuarterUs_ = 0;
}

void ReplayViewer::StepOne() {
  sim_.Advance(file_.buttons1[tick_], file_.buttons2[tick_], false);
  ++tick_;
}

uint32_t ReplayViewer::PreviousPoint() const {
  uint32_t found = 0;
  for (const ReplayMark& mark : walk_.marks) {
    // Passes over a mark less than a second old, so repeated presses keep going back: at 100 ticks
    // a second, with marks at 200 and 500, tick 550 leads to 200 and tick 600 to 500.
    if (mark.tick + TicksPerSecond > tick_) break;
    found = mark.tick;
  }
  return found;
}

uint32_t ReplayViewer::NextPoint() const {
  for (const ReplayMark& mark : walk_.marks) {
    if (mark.tick > tick_) return mark.tick;
  }
  return Ticks();
}

void ReplayViewer::Command(ViewerCommand command) {
  const uint32_t second = TicksPerSecond;
  // Stops at 0, where the unsigned subtraction would wrap.
  const auto back = [&](uint32_t ticks) { return tick_ > ticks ? tick_ - ticks : 0; };
  switch (command) {
    case ViewerCommand::PlayPause:
      if (paused_ && tick_ >= Ticks()) Seek(0);  // played to the end: again from the start
      paused_ = !paused_;
      owedQuarterUs_ = 0;
      break;
    case ViewerCommand::Back: Seek(back(second)); break;
    case ViewerCommand::Forward: Seek(tick_ + second); break;
    case ViewerCommand::BackFar: Seek(back(10 * second)); break;
    case ViewerCommand::ForwardFar: Seek(tick_ + 10 * second); break;
    case ViewerCommand::PreviousPoint: Seek(PreviousPoint()); break;
    case ViewerCommand::NextPoint: Seek(NextPoint()); break;
    case ViewerCommand::Home: Seek(0); break;
    case ViewerCommand::End: Seek(Ticks()); break;
    case ViewerCommand::Slower: speed_ = std::max(speed_ - 1, 0); break;
    case ViewerCommand::Faster: speed_ = std::min(speed_ + 1, ViewerSpeedCount - 1); break;
    case ViewerCommand::FrameBack:
      paused_ = true;
      Seek(back(1));
      break;
    case ViewerCommand::FrameForward:
      paused_ = true;
      if (tick_ < Ticks()) StepOne();
      break;
    case ViewerCommand::ToggleButtons: showButtons_ = !showButtons_; break;
  }
  // Whatever the command, standing on the last tick means paused; a replay without ticks can
  // therefore never start playing.
  if (tick_ >= Ticks()) paused_ = true;
}

int ReplayViewer::Play(int64_t elapsedUs, const std::function<void(const TickEvents&, bool)>& each) {
  if (paused_) return 0;
  // Time is owed in quarter microseconds, so a tick costs 40000. At four quarters, 16000 us add
  // 64000: one step, with 24000 carried over. The clamp makes a long stall count as ten ticks'
  // time at most.
  owedQuarterUs_ += std::clamp<int64_t>(elapsedUs, 0, TickUs * 10) * ViewerSpeedQuarters[speed_];
  int stepped = 0;
  while (owedQuarterUs_ >= 4 * TickUs && tick_ < Ticks()) {
    owedQuarterUs_ -= 4 * TickUs;
    StepOne();
    ++stepped;
    if (each) {
      uint8_t points1 = 0, points2 = 0;
      each(sim_.Events(), sim_.MatchEnded(points1, points2));
    }
  }
  if (tick_ >= Ticks()) {
    paused_ = true;
    owedQuarterUs_ = 0;
  }
  return stepped;
}

std::string ViewerClockText(uint32_t ticks) {
  const uint32_t seconds = ticks / ReplayViewer::TicksPerSecond;
  char text[24];
  std::snprintf(text, sizeof text, "%u:%02u", seconds / 60, seconds % 60);
  return text;
}
