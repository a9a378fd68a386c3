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

int32_t Elapsed(uint32_t now) { return Wrapped(now - static_cast<uint32_t>(framePacer.gameTime)); }

// Every whole period elapsed becomes a tick; the rest counts toward the next call.
int Account(int32_t elapsed) {
  const int32_t n = elapsed / framePacer.period;
  framePacer.gameTime = Wrapped(static_cast<uint32_t>(framePacer.gameTime) +
                                static_cast<uint32_t>(n) * static_cast<uint32_t>(framePacer.period));
  return n;
}

}  // namespace

PacerClock SetPacerClock(const PacerClock& clock) {
  const PacerClock previous = pacerClock;
  pacerClock = clock;
  return previous;
}

void ResetPacerClock() { pacerClock = {SdlNow, SdlSleep}; }

int TicksDue() {
  const int32_t elapsed = Elapsed(pacerClock.now());
  const int32_t period = framePacer.period;
  if (elapsed < period) {
    pacerClock.sleep(static_cast<uint32_t>(period - elapsed));
    framePacer.gameTime = Wrapped(static_cast<uint32_t>(framePacer.gameTime) + static_cast<uint32_t>(period));
    return 1;
  }
  return Account(elapsed);
}

int TicksDueNow() {
  const int32_t elapsed = Elapsed(pacerClock.now());
  return elapsed < framePacer.period ? 0 : Account(elapsed);
}
