// Inputs for a run of the step alone: a golden trace script as the trace tool plays it,
// or random play; and the main loop's end-of-pass check for finished matches.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "court/match_state.h"
#include "court/step.h"
#include "court/tick_events.h"

struct Timeline {
  MatchState start;
  std::vector<TickInput> inputs;  // one per tick
  std::vector<uint8_t> passEnds;  // 1 where a main-loop pass ends after that tick
};

// A golden script with its own "# args:" (mode, ticks, ticks per pass); its events act at
// the head of the pass that holds them, as in parvona-trace. Empty inputs on a bad file.
Timeline ScriptTimeline(const std::string& path);
// Random held buttons, pads, passes of 1 to 3 ticks, now and then a mode switch (with
// `partialMatches`, some switches find a picture missing).
Timeline RandomTimeline(uint32_t seed, GameMode mode, int ticks, bool partialMatches);

// One tick as the game runs it: Step (the state as a trace prints it goes to `stepped`),
// then at a pass's end a finished match replaced. Returns whether it was (MatchOver).
bool Advance(MatchState& match, const Timeline& timeline, size_t tick, TickEvents& events, MatchState& stepped);
