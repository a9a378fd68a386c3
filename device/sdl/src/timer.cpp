// Milliseconds since start-up and sleeping, from the system clock.
#include <sys/time.h>
#include <time.h>

#include "internal.h"

#if !defined(_POSIX_TIMERS)
// The handheld's C library keeps nanosleep behind the POSIX timers switch; its runtime provides it.
extern "C" int nanosleep(const struct timespec* request, struct timespec* remaining);
#endif

namespace {

struct timeval start;
bool started = false;

}  // namespace

extern "C" Uint32 SDL_GetTicks(void) {
  struct timeval now;
  gettimeofday(&now, nullptr);
  if (!started) {
    start = now;
    started = true;
  }
  const long long ms =
      (static_cast<long long>(now.tv_sec) - start.tv_sec) * 1000 + (now.tv_usec - start.tv_usec) / 1000;
  return static_cast<Uint32>(ms);
}

extern "C" void SDL_Delay(Uint32 ms) {
  struct timespec wait;
  wait.tv_sec = ms / 1000;
  wait.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  struct timespec left;
  // A signal cuts the sleep short; sleep the rest.
  while (nanosleep(&wait, &left) != 0 && (left.tv_sec > 0 || left.tv_nsec > 0)) wait = left;
}
