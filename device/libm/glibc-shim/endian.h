/* For glibc's double routines on the handheld: little-endian words, low word first. */
#ifndef PARVONA_GLIBC_SHIM_ENDIAN_H
#define PARVONA_GLIBC_SHIM_ENDIAN_H
#include_next <machine/endian.h>
#undef BIG_ENDI
#define LITTLE_ENDI 1
#define HIGH_HALF 1
#define LOW_HALF 0
#endif
