// The fixed 10 ms tick accounting: the only source of game time.
#pragma once
#include <cstdint>

struct FramePacer {
  int32_t gameTime = 0;  // ms accounted for so far; never reset
  int32_t period = 10;
};

// Where the pacer reads the time and sleeps; SDL's clock by default.
struct PacerClock {
  uint32_t (*now)();
  void (*sleep)(uint32_t ms);
};

extern FramePacer framePacer;

// Returns the clock it replaces.
PacerClock SetPacerClock(const PacerClock& clock);
// Back to SDL's clock.
void ResetPacerClock();
// Ticks to run now, at least 1; sleeps first when the loop is ahead.
int TicksDue();
// The same rule for a loop that must never sleep (a browser's frame callback): 0 while the
// next tick is not due yet, otherwise what TicksDue would give.
int TicksDueNow();
