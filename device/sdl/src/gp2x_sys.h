// The few Linux 2.4 system calls the handheld's drivers make, called directly in the old ARM
// convention (swi 0x900000 + number, arguments in r0-r5): the sound thread may not enter the
// C library, and the drivers need no more than this.
#pragma once
#include <stdint.h>

namespace gp2x {

// Numbers from Linux 2.4's ARM call table (arch/arm/kernel/calls.S).
enum : long {
  SysExit = 1,
  SysRead = 3,
  SysWrite = 4,
  SysOpen = 5,
  SysClose = 6,
  SysLseek = 19,
  SysFstat = 108,
  SysIoctl = 54,
  SysMunmap = 91,
  SysSchedYield = 158,
  SysNanosleep = 162,
  SysMmap2 = 192,
};

// The kernel's own flag values (include/asm-arm/fcntl.h, mman.h), not the C library's.
enum : long {
  ORdonly = 0,
  OWronly = 1,
  ORdwr = 2,
  ProtRead = 1,
  ProtWrite = 2,
  MapShared = 1,
};

template <long N>
inline long Sys(long a = 0, long b = 0, long c = 0, long d = 0, long e = 0, long f = 0) {
  register long r0 __asm__("r0") = a;
  register long r1 __asm__("r1") = b;
  register long r2 __asm__("r2") = c;
  register long r3 __asm__("r3") = d;
  register long r4 __asm__("r4") = e;
  register long r5 __asm__("r5") = f;
  __asm__ volatile("swi %[swi]"
                   : "+r"(r0)
                   : [swi] "i"(0x900000 + N), "r"(r1), "r"(r2), "r"(r3), "r"(r4), "r"(r5)
                   : "memory");
  return r0;
}

// A result from -4095 to -1 is a failure (the kernel's errno, negated).
inline bool Failed(long r) { return static_cast<unsigned long>(r) >= static_cast<unsigned long>(-4095L); }

inline long Open(const char* path, long flags) { return Sys<SysOpen>(reinterpret_cast<long>(path), flags, 0); }
inline long Close(long fd) { return Sys<SysClose>(fd); }
inline long Read(long fd, void* buf, long n) { return Sys<SysRead>(fd, reinterpret_cast<long>(buf), n); }
inline long Write(long fd, const void* buf, long n) { return Sys<SysWrite>(fd, reinterpret_cast<long>(buf), n); }
inline long Lseek(long fd, long offset, long whence) { return Sys<SysLseek>(fd, offset, whence); }
inline long Ioctl(long fd, unsigned long request, void* arg) {
  return Sys<SysIoctl>(fd, static_cast<long>(request), reinterpret_cast<long>(arg));
}
// Maps length bytes of fd from a page-aligned physical/file offset; null on failure.
inline void* Mmap(unsigned long length, long fd, unsigned long offset) {
  const long r =
      Sys<SysMmap2>(0, static_cast<long>(length), ProtRead | ProtWrite, MapShared, fd, static_cast<long>(offset >> 12));
  return Failed(r) ? nullptr : reinterpret_cast<void*>(r);
}
inline long Munmap(void* address, unsigned long length) {
  return Sys<SysMunmap>(reinterpret_cast<long>(address), static_cast<long>(length));
}
// True when fd is a character device (struct stat of 2.4's ARM: st_mode is the 16 bits at
// offset 8); a plain file standing in for a device is not.
inline bool IsCharacterDevice(long fd) {
  uint32_t st[16] = {};
  if (Failed(Sys<SysFstat>(fd, reinterpret_cast<long>(st)))) return false;
  return ((st[2] & 0xFFFF) & 0170000) == 0020000;
}
inline long SchedYield() { return Sys<SysSchedYield>(); }
// The kernel's timespec: two 32-bit longs.
inline long SleepNanoseconds(long ns) {
  int32_t t[2] = {static_cast<int32_t>(ns / 1000000000L), static_cast<int32_t>(ns % 1000000000L)};
  return Sys<SysNanosleep>(reinterpret_cast<long>(t), 0);
}

// A lock for the sound thread and the game: SWP is ARMv4's atomic exchange; a waiter
// gives the processor up rather than spinning through the holder's time slice.
inline void Lock(volatile int* word) {
  for (;;) {
    int old;
    __asm__ volatile("swp %0, %1, [%2]" : "=&r"(old) : "r"(1), "r"(word) : "memory");
    if (!old) return;
    SchedYield();
  }
}
inline void Unlock(volatile int* word) {
  __asm__ volatile("" ::: "memory");
  *word = 0;
}

// Starts fn(arg) on stack_top in a new thread sharing memory, files and signal handlers
// (clone flags as the runtime's own threads use them); the thread's return ends it with exit.
extern "C" long parvona_sdl_clone(int (*fn)(void*), void* stack_top, void* arg, unsigned long flags);

}  // namespace gp2x
