// parvona-trace: replays a scripted button timeline through the game's own
// tick, headless, and prints the court after every tick.
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "app/buttons.h"
#include "app/context.h"
#include "app/events.h"
#include "app/mainloop.h"
#include "app/match.h"
#include "app/startup.h"
#include "court/state_codec.h"
#include "options.h"
#include "replay/replay_file.h"
#include "script.h"
#include "trace_line.h"
#include "version.h"

namespace {

bool LoadScript(const std::string& path, std::vector<ScriptEvent>& events) {
  if (path.empty()) return true;
  std::string error;
  bool parsed;
  if (path == "-") {
    parsed = ParseScript(std::cin, events, error);
  } else {
    std::ifstream file(path);
    if (!file) {
      std::fprintf(stderr, "parvona-trace: cannot read script %s\n", path.c_str());
      return false;
    }
    parsed = ParseScript(file, events, error);
  }
  if (!parsed) std::fprintf(stderr, "parvona-trace: %s\n", error.c_str());
  return parsed;
}

// A replay file as the trace's script: a hold whenever either side's buttons change, in the
// game's two-player button numbers, for the file's ticks. False, having said why, when the file
// is not a replay this game can step.
bool LoadReplay(const std::string& path, TraceOptions& options, std::vector<ScriptEvent>& events, uint64_t& finalHash) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) {
    std::fprintf(stderr, "parvona-trace: cannot read replay %s\n", path.c_str());
    return false;
  }
  ReplayFile replay;
  ReplayError result = ReplayError::TooLarge;
  if (size <= MaxReplayBytes) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    result = file.bad() ? ReplayError::Truncated : ReadReplay(bytes.data(), bytes.size(), replay);
  }
  if (result != ReplayError::None) {
    std::fprintf(stderr, "parvona-trace: %s: %s\n", path.c_str(), ReplayErrorText(result).c_str());
    return false;
  }
  if (replay.stateEncoding != StateEncodingVersion) {
    std::fprintf(stderr,
                 "parvona-trace: %s: played by another version of the game (its match state's encoding is %u, this "
                 "game's %u): its steps here would not be the match\n",
                 path.c_str(), replay.stateEncoding, StateEncodingVersion);
    return false;
  }
  options.twoPlayer = true;
  options.ticks = replay.Ticks();
  finalHash = replay.finalHash;
  uint8_t last1 = 0, last2 = 0;
  for (uint32_t t = 1; t <= replay.Ticks(); ++t) {
    const uint8_t b1 = replay.buttons1[t - 1], b2 = replay.buttons2[t - 1];
    if (b1 == last1 && b2 == last2) continue;
    ScriptEvent hold{t, ScriptAction::Hold, {}};
    for (int side = 0; side < 2; ++side) {
      for (int k = 0; k < 3; ++k) {
        if ((side == 0 ? b1 : b2) >> k & 1) hold.buttons.push_back(GameButtons[side][k]);
      }
    }
    events.push_back(std::move(hold));
    last1 = b1;
    last2 = b2;
  }
  return true;
}

// A button going down or up, as the game hears it from the device.
Flow DeliverButton(const ScriptEvent& event) {
  return HandleInput(ButtonInput(event.buttons[0], event.action == ScriptAction::Down));
}

// The game's passes with the script in place of the joystick and the clock:
// each pass runs the script's events up to its last tick, then its ticks.
class ScriptDriver : public PassDriver {
 public:
  ScriptDriver(const TraceOptions& options, const std::vector<ScriptEvent>& events)
      : options_(options), events_(events) {
    UseScriptedButtons(held_);
  }
  ~ScriptDriver() override { UseScriptedButtons(nullptr); }
  ScriptDriver(const ScriptDriver&) = delete;
  ScriptDriver& operator=(const ScriptDriver&) = delete;

  bool Finished() const { return done_ >= options_.ticks; }
  int Status() const { return status_; }

  Flow Events() override {
    first_ = done_ + 1;
    last_ = std::min(done_ + options_.ticksPerPass, options_.ticks);
    for (; next_ < events_.size() && events_[next_].tick <= last_; ++next_) {
      const ScriptEvent& event = events_[next_];
      if (event.action == ScriptAction::Hold) {
        std::fill(std::begin(held_), std::end(held_), uint8_t{0});
        for (int button : event.buttons) held_[button] = 1;
      } else if (DeliverButton(event) == Flow::Quit) {
        return Flow::Quit;
      }
    }
    return Flow::GoOn;
  }
  int TicksDue() override { return static_cast<int>(last_ - done_); }
  void TickDone(const GameContext& ctx) override { PrintTraceLine(stdout, ++done_, ctx, options_.hash); }
  // Pictures cost time and change nothing in the trace: drawn only for screenshots.
  bool DrawsFrame() override { return !options_.shots.empty(); }
  Flow FrameDone(const GameContext& ctx) override {
    for (const Shot& shot : options_.shots) {
      if (shot.tick < first_ || shot.tick > last_) continue;
      if (SDL_SaveBMP(ctx.screen, shot.path.c_str()) != 0) {
        std::fprintf(stderr, "parvona-trace: cannot write %s\n", shot.path.c_str());
        status_ = 1;
        return Flow::Quit;
      }
    }
    return Flow::GoOn;
  }

 private:
  const TraceOptions& options_;
  const std::vector<ScriptEvent>& events_;
  uint8_t held_[ButtonCount] = {};
  size_t next_ = 0;
  int64_t done_ = 0;
  int64_t first_ = 0;
  int64_t last_ = 0;
  int status_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::printf("parvona-trace %s\n", PARVONA_VERSION);
    return 0;
  }
  TraceOptions options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs(TraceUsage, stderr);
    return 2;
  }
  if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) {
    std::fprintf(stderr, "parvona-trace: cannot change into %s\n", options.directory.c_str());
    return 2;
  }
  std::vector<ScriptEvent> events;
  if (!LoadScript(options.script, events)) return 2;
  uint64_t finalHash = 0;
  if (!options.replay.empty() && !LoadReplay(options.replay, options, events, finalHash)) return 2;

  // Headless whatever the caller's environment says: no window, no sound card.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  static GameContext ctx;
  StartOptions start;
  start.mode = options.twoPlayer ? GameMode::TwoPlayer : GameMode::VsCpu;
  if (StartUp(ctx, start) != 0) {
    std::fprintf(stderr, "parvona-trace: cannot start: the bitmaps in data/ did not load\n");
    SDL_Quit();
    return 1;
  }
  SetPlaySoundHook(RecordSound);
  PrintTraceHeader(stdout, options.hash);
  int status;
  {
    ScriptDriver driver(options, events);
    while (!driver.Finished() && RunPass(ctx, driver) == Flow::GoOn) {
    }
    status = driver.Status();
  }
  // A replay's last state is the one the server reached, or the file is not this game's match.
  if (!options.replay.empty() && status == 0 && HashState(ctx.match) != finalHash) {
    std::fprintf(stderr, "parvona-trace: %s ends on hash %016llx, not the file's %016llx: not this game's match\n",
                 options.replay.c_str(), static_cast<unsigned long long>(HashState(ctx.match)),
                 static_cast<unsigned long long>(finalHash));
    status = 1;
  }
  std::fflush(stdout);
  SetPlaySoundHook(nullptr);
  ShutdownGame(ctx);
  SDL_Quit();
  return status;
}
