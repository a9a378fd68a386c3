// Inputs for a run of the step alone: a golden trace script as the trace tool plays it,
// or random play; and the main loop's end-of-pass check for finished matches.
#include "timeline.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "court/button_numbers.h"
#include "script.h"

namespace {

// Builds the inputs for a run of ticks and plays them one at a time. A timeline holds a starting
// state and, for each tick, an input and a mark telling whether a pass ends there; the two lists
// grow together, so one index serves both. ScriptTimeline fills them from a script's header and
// events, RandomTimeline from a seed. The caller copies the start and hands it to Advance with
// ticks in rising order.
struct ScriptArgs {
  GameMode mode = GameMode::VsCpu;
  int64_t ticks = 1000;
  int64_t ticksPerPass = 1;
};

// Reads words in pairs, so "--mode twoplayer --ticks 500" gives TwoPlayer, 500 ticks and the
// default of one tick per pass. Unknown options are skipped with their value; a number that cannot
// be read throws.
ScriptArgs ReadArgs(const std::string& firstLine) {
  ScriptArgs args;
  const std::string prefix = "# args:";
  if (firstLine.compare(0, prefix.size(), prefix) != 0) return args;
  std::istringstream words(firstLine.substr(prefix.size()));
  std::string option, value;
  while (words >> option >> value) {
    if (option == "--mode") args.mode = value == "twoplayer" ? GameMode::TwoPlayer : GameMode::VsCpu;
    if (option == "--ticks") args.ticks = std::stoll(value);
    if (option == "--ticks-per-pass") args.ticksPerPass = std::stoll(value);
  }
  return args;
}

}  // namespace

Timeline ScriptTimeline(const std::string& path) {
  Timeline timeline;
  std::ifstream file(path);
  std::string firstLine;
  if (!std::getline(file, firstLine)) return timeline;
  const ScriptArgs args = ReadArgs(firstLine);
  // Rewinds so that ParseScript gets the whole file, first line included.
  file.clear();
  file.seekg(0);
  std::vector<ScriptEvent> events;
  std::string error;
  // A script that fails to parse yields no inputs, which callers can test for.
  if (!ParseScript(file, events, error)) return timeline;

  timeline.start = FirstMatchState();
  timeline.start.mode = args.mode;
  uint32_t held = 0;
  size_t next = 0;
  for (int64_t done = 0; done < args.ticks;) {
    // With 10 ticks and 4 per pass, passes end at 4, 8 and 10. ticksPerPass must be above 0 or the
    // loop never advances.
    const int64_t last = std::min(done + args.ticksPerPass, args.ticks);
    bool requested = false;
    // A pass takes all its events before its first tick: in the pass of ticks 5 to 8, an event at
    // 8 already acts on 5.
    for (; next < events.size() && events[next].tick <= last; ++next) {
      const ScriptEvent& e = events[next];
      if (e.action == ScriptAction::Hold) {
        held = 0;
        for (int b : e.buttons) held |= 1u << b;
      } else if (e.action == ScriptAction::Down && e.buttons[0] == Button::Quit) {
        return timeline;  // the game quits at the head of this pass
      } else if (e.action == ScriptAction::Up && e.buttons[0] == Button::ModeSwitch) {
        requested = true;
      }
    }
    for (; done < last; ++done) {
      TickInput input = QuietInput();
      input.buttons = held;
      input.switchRequested = requested ? 1 : 0;
      // Only the pass's first tick carries the request; repeating it would switch the mode again.
      requested = false;
      timeline.inputs.push_back(input);
      timeline.passEnds.push_back(done + 1 == last ? 1 : 0);
    }
  }
  return timeline;
}

Timeline RandomTimeline(uint32_t seed, GameMode mode, int ticks, bool partialMatches) {
  static constexpr int playButtons[] = {Button::P1Left, Button::P1Right, Button::P1JumpVsCpu, Button::P1JumpTwoPlayer,
                                        Button::P2Left, Button::P2Right, Button::P2Jump};
  // Every draw shifts the ones after it, so adding or reordering one changes the play of every
  // seed.
  std::mt19937 rng(seed);
  Timeline timeline;
  timeline.start = FirstMatchState();
  timeline.start.mode = mode;
  TickInput held = QuietInput();
  int untilChange = 0;
  while (static_cast<int>(timeline.inputs.size()) < ticks) {
    // Counts passes, not ticks: a drawn value of 5 keeps the buttons for six passes, the current
    // one included.
    if (untilChange-- <= 0) {
      held.buttons = 0;
      for (int b : playButtons)
        if (rng() % 3 == 0) held.buttons |= 1u << b;
      held.pads[0] = static_cast<uint8_t>(rng() % 4 == 0 ? rng() % 8 : 0);
      held.pads[1] = static_cast<uint8_t>(rng() % 4 == 0 ? rng() % 8 : 0);
      untilChange = 5 + static_cast<int>(rng() % 116);
    }
    const int pass = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < pass && static_cast<int>(timeline.inputs.size()) < ticks; ++i) {
      TickInput input = held;
      if (i == 0 && rng() % 1500 == 0) {
        input.switchRequested = 1;
        if (partialMatches) input.objectsMade = static_cast<uint8_t>(rng() % 5);
      }
      timeline.inputs.push_back(input);
      timeline.passEnds.push_back(i + 1 == pass ? 1 : 0);
    }
  }
  // The tick limit may cut the last pass short, so its end is marked here. This needs at least one
  // tick.
  timeline.passEnds.back() = 1;
  return timeline;
}

bool Advance(MatchState& match, const Timeline& timeline, size_t tick, TickEvents& events, MatchState& stepped) {
  Step(match, timeline.inputs[tick], events);
  // Copied before a finished match is replaced, so the final score can still be seen.
  stepped = match;
  // A match finished in mid-pass plays on until the pass ends.
  if (!timeline.passEnds[tick] || !MatchIsOver(match)) return false;
  NewMatchState(match, 4);
  return true;
}
