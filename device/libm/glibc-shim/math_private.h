/* For glibc's double routines on the handheld: the few internal names they use. */
#ifndef PARVONA_GLIBC_SHIM_MATH_PRIVATE_H
#define PARVONA_GLIBC_SHIM_MATH_PRIVATE_H
#include <errno.h>
#include <math.h>
#include <stdint.h>
#define __set_errno(e) (errno = (e))
#define attribute_hidden
#ifndef __always_inline
#define __always_inline inline __attribute__((always_inline))
#endif
#define __glibc_likely(c) __builtin_expect((c), 1)
#define __glibc_unlikely(c) __builtin_expect((c), 0)
#endif
