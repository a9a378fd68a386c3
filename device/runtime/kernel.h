/* The handheld's Linux 2.4 as the runtime sees it: old-ABI system calls and the kernel's own layouts. */
#ifndef PARVONA_RUNTIME_KERNEL_H
#define PARVONA_RUNTIME_KERNEL_H

#include <stdint.h>

/* Call numbers of Linux 2.4's ARM table (arch/arm/kernel/calls.S); the old ABI names the
   call in the swi's immediate, 0x900000 + number, and passes arguments in r0-r5. */
#define K_EXIT 1
#define K_READ 3
#define K_WRITE 4
#define K_OPEN 5
#define K_CLOSE 6
#define K_LINK 9
#define K_UNLINK 10
#define K_EXECVE 11
#define K_CHDIR 12
#define K_LSEEK 19
#define K_GETPID 20
#define K_KILL 37
#define K_TIMES 43
#define K_BRK 45
#define K_IOCTL 54
#define K_FCNTL 55
#define K_GETTIMEOFDAY 78
#define K_MUNMAP 91
#define K_STAT 106
#define K_FSTAT 108
#define K_WAIT4 114
#define K_CLONE 120
#define K_SCHED_YIELD 158
#define K_NANOSLEEP 162
#define K_MMAP2 192

#define K_SWI(n) "swi #(0x900000 + " #n ")"

/* A result from -4095 to -1 is a failure: the kernel's errno, negated. */
#define K_FAILED(r) ((unsigned long)(r) >= (unsigned long)-4095)

#define K_CALL0(n)                                       \
  __extension__({                                        \
    register long r0_ __asm__("r0");                     \
    __asm__ volatile(K_SWI(n) : "=r"(r0_) : : "memory"); \
    r0_;                                                 \
  })
#define K_CALL1(n, a)                                    \
  __extension__({                                        \
    register long r0_ __asm__("r0") = (long)(a);         \
    __asm__ volatile(K_SWI(n) : "+r"(r0_) : : "memory"); \
    r0_;                                                 \
  })
#define K_CALL2(n, a, b)                                          \
  __extension__({                                                 \
    register long r0_ __asm__("r0") = (long)(a);                  \
    register long r1_ __asm__("r1") = (long)(b);                  \
    __asm__ volatile(K_SWI(n) : "+r"(r0_) : "r"(r1_) : "memory"); \
    r0_;                                                          \
  })
#define K_CALL3(n, a, b, c)                                                 \
  __extension__({                                                           \
    register long r0_ __asm__("r0") = (long)(a);                            \
    register long r1_ __asm__("r1") = (long)(b);                            \
    register long r2_ __asm__("r2") = (long)(c);                            \
    __asm__ volatile(K_SWI(n) : "+r"(r0_) : "r"(r1_), "r"(r2_) : "memory"); \
    r0_;                                                                    \
  })
#define K_CALL4(n, a, b, c, d)                                                        \
  __extension__({                                                                     \
    register long r0_ __asm__("r0") = (long)(a);                                      \
    register long r1_ __asm__("r1") = (long)(b);                                      \
    register long r2_ __asm__("r2") = (long)(c);                                      \
    register long r3_ __asm__("r3") = (long)(d);                                      \
    __asm__ volatile(K_SWI(n) : "+r"(r0_) : "r"(r1_), "r"(r2_), "r"(r3_) : "memory"); \
    r0_;                                                                              \
  })
#define K_CALL6(n, a, b, c, d, e, f)                                                                      \
  __extension__({                                                                                         \
    register long r0_ __asm__("r0") = (long)(a);                                                          \
    register long r1_ __asm__("r1") = (long)(b);                                                          \
    register long r2_ __asm__("r2") = (long)(c);                                                          \
    register long r3_ __asm__("r3") = (long)(d);                                                          \
    register long r4_ __asm__("r4") = (long)(e);                                                          \
    register long r5_ __asm__("r5") = (long)(f);                                                          \
    __asm__ volatile(K_SWI(n) : "+r"(r0_) : "r"(r1_), "r"(r2_), "r"(r3_), "r"(r4_), "r"(r5_) : "memory"); \
    r0_;                                                                                                  \
  })

/* Sets errno from a failed call's result (converted to the C library's numbering) and
   gives -1; passes any other result through. */
long k_result(long r);

/* include/asm-arm/stat.h: 2.4 has 16-bit st_dev and st_rdev each followed by padding,
   later kernels 32-bit fields at the same offsets; on little-endian ARM the low 16
   bits read the same from both. */
struct k_stat {
  uint32_t st_dev;
  uint32_t st_ino;
  uint16_t st_mode;
  uint16_t st_nlink;
  uint16_t st_uid;
  uint16_t st_gid;
  uint32_t st_rdev;
  uint32_t st_size;
  uint32_t st_blksize;
  uint32_t st_blocks;
  uint32_t k_atime;
  uint32_t k_atime_unused;
  uint32_t k_mtime;
  uint32_t k_mtime_unused;
  uint32_t k_ctime;
  uint32_t k_ctime_unused;
  uint32_t unused[2];
};

/* The kernel's time values are 32-bit longs; the C library's time_t is 64-bit. */
struct k_timeval {
  int32_t tv_sec;
  int32_t tv_usec;
};
struct k_timespec {
  int32_t tv_sec;
  int32_t tv_nsec;
};

#endif
