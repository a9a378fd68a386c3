/* Clocks and sleeping: the kernel's 32-bit time values widened to newlib's 64-bit time_t. */
#include <errno.h>
#include <sys/time.h>
#include <sys/times.h>
#include <time.h>
#include <unistd.h>

#include "kernel.h"

/* Kernel calls fill 32-bit k_timeval and k_timespec records, whose values are then copied field by
   field into the C library's wider types. k_result turns a failed call into errno and -1. usleep
   and sleep both go through nanosleep, so its range check covers them too. */
int _gettimeofday(struct timeval* tv, void* zone) {
  (void)zone;
  struct k_timeval k;
  if (k_result(K_CALL2(K_GETTIMEOFDAY, &k, 0)) < 0) return -1;
  if (tv) {
    tv->tv_sec = k.tv_sec;
    tv->tv_usec = k.tv_usec;
  }
  return 0;
}

/* clock_t and the kernel's struct tms are both four 32-bit words. */
clock_t _times(struct tms* buffer) { return (clock_t)k_result(K_CALL1(K_TIMES, buffer)); }

int nanosleep(const struct timespec* request, struct timespec* remaining) {
  /* The range check comes before the casts below: a count of seconds above INT32_MAX would not
     survive narrowing to the kernel's 32-bit field. */
  if (request->tv_sec < 0 || request->tv_sec > INT32_MAX || request->tv_nsec < 0 || request->tv_nsec > 999999999) {
    errno = EINVAL;
    return -1;
  }
  const struct k_timespec k = {(int32_t)request->tv_sec, (int32_t)request->tv_nsec};
  /* Starts at zero so that remaining gets defined values even when the kernel writes nothing here. */
  struct k_timespec left = {0, 0};
  const long r = k_result(K_CALL2(K_NANOSLEEP, &k, &left));
  if (remaining) {
    remaining->tv_sec = left.tv_sec;
    remaining->tv_nsec = left.tv_nsec;
  }
  return (int)r;
}

int usleep(useconds_t microseconds) {
  /* 2500000 microseconds become 2 s and 500000000 ns; the remainder is at most 999999, so the
     nanoseconds stay below one second. */
  const struct timespec t = {(time_t)(microseconds / 1000000u), (long)(microseconds % 1000000u) * 1000};
  return nanosleep(&t, 0);
}

unsigned sleep(unsigned seconds) {
  const struct timespec t = {(time_t)seconds, 0};
  struct timespec left = {0, 0};
  return nanosleep(&t, &left) == 0 ? 0 : (unsigned)left.tv_sec;
}

int sched_yield(void) { return (int)k_result(K_CALL0(K_SCHED_YIELD)); }
