/* For glibc's double routines on the handheld: __sin is compiled as sin (see CMakeLists). */
#ifndef PARVONA_GLIBC_SHIM_LIBM_ALIAS_DOUBLE_H
#define PARVONA_GLIBC_SHIM_LIBM_ALIAS_DOUBLE_H
#define libm_alias_double(from, to)
#endif
