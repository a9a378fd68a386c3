/* For glibc's double routines on the handheld: soft float always rounds to nearest, so
   setting and restoring the rounding mode is nothing. */
#ifndef PARVONA_GLIBC_SHIM_FENV_PRIVATE_H
#define PARVONA_GLIBC_SHIM_FENV_PRIVATE_H
#define SET_RESTORE_ROUND(mode) ((void)0)
#define SET_RESTORE_ROUND_53BIT(mode) ((void)0)
#endif
