/* Files and devices for newlib over the kernel's calls: open flags and stat converted. */
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel.h"

/* Linux's open flags on ARM (include/asm-arm/fcntl.h), octal as the kernel spells them. */
#define K_O_CREAT 0100
#define K_O_EXCL 0200
#define K_O_NOCTTY 0400
#define K_O_TRUNC 01000
#define K_O_APPEND 02000
#define K_O_NONBLOCK 04000
#define K_O_SYNC 010000
#define K_O_DIRECTORY 040000
#define K_O_NOFOLLOW 0100000

#define K_F_SETFD 2
#define K_F_GETFL 3
#define K_F_SETFL 4
#define K_FD_CLOEXEC 1
#define K_TCGETS 0x5401

static const struct {
  int library;
  int kernel;
} open_flags[] = {
    {O_CREAT, K_O_CREAT}, {O_EXCL, K_O_EXCL},           {O_NOCTTY, K_O_NOCTTY},
    {O_TRUNC, K_O_TRUNC}, {O_APPEND, K_O_APPEND},       {O_NONBLOCK, K_O_NONBLOCK},
    {O_SYNC, K_O_SYNC},   {O_DIRECTORY, K_O_DIRECTORY}, {O_NOFOLLOW, K_O_NOFOLLOW},
};
#define OPEN_FLAG_COUNT (sizeof open_flags / sizeof open_flags[0])

/* -1 when a flag has no kernel counterpart: better refused than silently dropped. */
static int kernel_open_flags(int flags) {
  int kernel = flags & O_ACCMODE;
  int rest = flags & ~(O_ACCMODE | O_CLOEXEC);
#ifdef O_BINARY
  /* fopen's "b": Linux has no text mode. */
  rest &= ~O_BINARY;
#endif
  for (unsigned i = 0; i < OPEN_FLAG_COUNT; ++i) {
    if (rest & open_flags[i].library) {
      kernel |= open_flags[i].kernel;
      rest &= ~open_flags[i].library;
    }
  }
  return rest == 0 ? kernel : -1;
}

static int library_open_flags(long kernel) {
  int flags = (int)(kernel & O_ACCMODE);
  for (unsigned i = 0; i < OPEN_FLAG_COUNT; ++i)
    if (kernel & open_flags[i].kernel) flags |= open_flags[i].library;
  return flags;
}

int _open(const char* path, int flags, ...) {
  int mode = 0;
  if (flags & O_CREAT) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, int);
    va_end(args);
  }
  const int kernel_flags = kernel_open_flags(flags);
  if (kernel_flags < 0) {
    errno = EINVAL;
    return -1;
  }
  const long fd = k_result(K_CALL3(K_OPEN, path, kernel_flags, mode));
  /* Linux 2.4 ignores O_CLOEXEC: the descriptor is marked the way that kernel knows. */
  if (fd >= 0 && (flags & O_CLOEXEC) && K_FAILED(K_CALL3(K_FCNTL, fd, K_F_SETFD, K_FD_CLOEXEC))) {
    K_CALL1(K_CLOSE, fd);
    errno = EIO;
    return -1;
  }
  return (int)fd;
}

int _close(int fd) { return (int)k_result(K_CALL1(K_CLOSE, fd)); }
int _read(int fd, void* buffer, size_t count) { return (int)k_result(K_CALL3(K_READ, fd, buffer, count)); }
int _write(int fd, const void* buffer, size_t count) { return (int)k_result(K_CALL3(K_WRITE, fd, buffer, count)); }
/* off_t is 32 bits here, as the kernel's lseek takes it. */
off_t _lseek(int fd, off_t offset, int whence) { return (off_t)k_result(K_CALL3(K_LSEEK, fd, offset, whence)); }
int _unlink(const char* path) { return (int)k_result(K_CALL1(K_UNLINK, path)); }
int _link(const char* from, const char* to) { return (int)k_result(K_CALL2(K_LINK, from, to)); }
int chdir(const char* path) { return (int)k_result(K_CALL1(K_CHDIR, path)); }

static void library_stat(const struct k_stat* k, struct stat* st) {
  memset(st, 0, sizeof *st);
  st->st_dev = (dev_t)(k->st_dev & 0xFFFF);
  st->st_ino = (ino_t)k->st_ino; /* newlib's ino_t is 16 bits */
  st->st_mode = k->st_mode;
  st->st_nlink = k->st_nlink;
  st->st_uid = k->st_uid;
  st->st_gid = k->st_gid;
  st->st_rdev = (dev_t)(k->st_rdev & 0xFFFF);
  st->st_size = (off_t)k->st_size;
  st->st_atim.tv_sec = k->k_atime;
  st->st_mtim.tv_sec = k->k_mtime;
  st->st_ctim.tv_sec = k->k_ctime;
  st->st_blksize = (blksize_t)k->st_blksize;
  st->st_blocks = (blkcnt_t)k->st_blocks;
}

int _fstat(int fd, struct stat* st) {
  struct k_stat k;
  if (k_result(K_CALL2(K_FSTAT, fd, &k)) < 0) return -1;
  library_stat(&k, st);
  return 0;
}

int _stat(const char* path, struct stat* st) {
  struct k_stat k;
  if (k_result(K_CALL2(K_STAT, path, &k)) < 0) return -1;
  library_stat(&k, st);
  return 0;
}

int _isatty(int fd) {
  /* struct termios of the kernel: four flag words, the line discipline, 19 control chars. */
  unsigned char termios[36];
  const long r = K_CALL3(K_IOCTL, fd, K_TCGETS, termios);
  if (K_FAILED(r)) {
    errno = ENOTTY;
    return 0;
  }
  return 1;
}

/* Requests and their structures are the kernel's own: callers use Linux's definitions. */
int ioctl(int fd, unsigned long request, ...) {
  va_list args;
  va_start(args, request);
  void* argument = va_arg(args, void*);
  va_end(args);
  return (int)k_result(K_CALL3(K_IOCTL, fd, request, argument));
}

/* F_DUPFD, F_GETFD, F_SETFD and FD_CLOEXEC have Linux's values in newlib too; the file
   status flags are converted. */
int fcntl(int fd, int command, ...) {
  va_list args;
  va_start(args, command);
  long argument = va_arg(args, long);
  va_end(args);
  if (command == F_SETFL) {
    argument = kernel_open_flags((int)argument & ~O_ACCMODE);
    if (argument < 0) {
      errno = EINVAL;
      return -1;
    }
  } else if (command != F_DUPFD && command != F_GETFD && command != F_SETFD && command != F_GETFL) {
    errno = EINVAL;
    return -1;
  }
  const long r = k_result(K_CALL3(K_FCNTL, fd, command, argument));
  if (r >= 0 && command == F_GETFL) return library_open_flags(r);
  return (int)r;
}
