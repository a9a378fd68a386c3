/* For glibc's double routines on the handheld: no floating-point exception flags in soft
   float, so forcing an underflow's flag is nothing. */
#ifndef PARVONA_GLIBC_SHIM_MATH_UNDERFLOW_H
#define PARVONA_GLIBC_SHIM_MATH_UNDERFLOW_H
#define math_check_force_underflow(x) ((void)0)
#define math_check_force_underflow_nonneg(x) ((void)0)
#endif
