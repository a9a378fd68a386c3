/* newlib's <time.h>, plus nanosleep, which this runtime serves from the kernel. */
#include_next <time.h>

#ifndef PARVONA_RUNTIME_TIME_H
#define PARVONA_RUNTIME_TIME_H
#if !defined(_POSIX_TIMERS)
#ifdef __cplusplus
extern "C" {
#endif
int nanosleep(const struct timespec* request, struct timespec* remaining);
#ifdef __cplusplus
}
#endif
#endif
#endif
