// The fixed 10 ms tick accounting: the only source of game time.
#include "app/pacer.h"

#include <SDL.h>

FramePacer framePacer;

namespace {

uint32_t SdlNow() { return SDL_GetTicks(); }
void SdlSleep(uint32_t ms) { SDL_Delay(ms); }

PacerClock pacerClock = {SdlNow, SdlSleep};

// SDL's clock wraps after 49.7 days; differences and sums are taken modulo
// 2^32 so pacing goes on across the wrap without signed overflow.
int32_t Wrapped(uint32_t value) { return static_cast<int32_t>(value); }

}  // namespace

PacerClock SetPacerClock(const PacerClock& clock) {
  const PacerClock previous = pacerClock;
  pacerClock = clock;
  return previous;
}

void ResetPacerClock() { pacerClock = {SdlNow, SdlSleep}; }

int TicksDue() {
  const uint32_t now = pacerClock.now();
  const int32_t elapsed = Wrapped(now - static_cast<uint32_t>(framePacer.gameTime));
  const int32_t period = framePacer.period;
  if (elapsed < period) {
    pacerClock.sleep(static_cast<uint32_t>(period - elapsed));
    framePacer.gameTime = Wrapped(static_cast<uint32_t>(framePacer.gameTime) + static_cast<uint32_t>(period));
    return 1;
  }
  const int32_t n = elapsed / period;
  framePacer.gameTime =
      Wrapped(static_cast<uint32_t>(framePacer.gameTime) + static_cast<uint32_t>(n) * static_cast<uint32_t>(period));
  return n;
}
