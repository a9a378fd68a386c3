/* The kernel's error numbers in the C library's numbering, which differs above ERANGE. */
#include <errno.h>

#include "kernel.h"

static int library_errno(long kernel) {
  /* 1 (EPERM) to 34 (ERANGE) are the same numbers in both. */
  if (kernel >= 1 && kernel <= 34) return (int)kernel;
  switch (kernel) {
    case 35:
      return EDEADLK;
    case 36:
      return ENAMETOOLONG;
    case 37:
      return ENOLCK;
    case 38:
      return ENOSYS;
    case 39:
      return ENOTEMPTY;
    case 40:
      return ELOOP;
    case 75:
      return EOVERFLOW;
    case 95:
      return EOPNOTSUPP;
    case 110:
      return ETIMEDOUT;
    default:
      return EIO;
  }
}

long k_result(long r) {
  if (!K_FAILED(r)) return r;
  errno = library_errno(-r);
  return -1;
}
