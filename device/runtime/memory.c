/* The heap over brk, and mappings over mmap2. */
#include <errno.h>
#include <stdint.h>
#include <sys/mman.h>

#include "kernel.h"

static uintptr_t heap_end;

/* newlib's malloc grows the heap here; brk answers with the break it could set. */
void* _sbrk(ptrdiff_t increment) {
  if (heap_end == 0) heap_end = (uintptr_t)K_CALL1(K_BRK, 0);
  const uintptr_t old_end = heap_end;
  const uintptr_t wanted = old_end + (uintptr_t)increment;
  if ((increment > 0 && wanted < old_end) || (increment < 0 && wanted > old_end)) {
    errno = ENOMEM;
    return (void*)-1;
  }
  if ((uintptr_t)K_CALL1(K_BRK, wanted) != wanted) {
    errno = ENOMEM;
    return (void*)-1;
  }
  heap_end = wanted;
  return (void*)old_end;
}

/* mmap2 takes the offset in 4096-byte pages. off_t is 32 bits here, and a device offset
   such as a register block at 3 GiB is read as the unsigned byte offset it stands for. */
void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
  const uint32_t bytes = (uint32_t)offset;
  if (bytes & 4095u) {
    errno = EINVAL;
    return MAP_FAILED;
  }
  const long r = K_CALL6(K_MMAP2, address, length, protection, flags, fd, bytes >> 12);
  if (K_FAILED(r)) {
    k_result(r);
    return MAP_FAILED;
  }
  return (void*)r;
}

int munmap(void* address, size_t length) { return (int)k_result(K_CALL2(K_MUNMAP, address, length)); }
