/* newlib's <sched.h>, plus sched_yield, which this runtime serves from the kernel. */
#include_next <sched.h>

#ifndef PARVONA_RUNTIME_SCHED_H
#define PARVONA_RUNTIME_SCHED_H
#if !defined(_POSIX_PRIORITY_SCHEDULING)
#ifdef __cplusplus
extern "C" {
#endif
int sched_yield(void);
#ifdef __cplusplus
}
#endif
#endif
#endif
