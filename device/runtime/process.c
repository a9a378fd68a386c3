/* The process for newlib: exit, signals to itself, exec; no fork on this runtime. */
#include <errno.h>
#include <stdarg.h>
#include <stddef.h>
#include <sys/types.h>
#include <unistd.h>

#include "kernel.h"

void _exit(int status) {
  /* Linux 2.4 has no exit_group: exit ends this process (or this clone alone). */
  for (;;) K_CALL1(K_EXIT, status);
}

int _getpid(void) { return (int)K_CALL0(K_GETPID); }
int _kill(int pid, int signal) { return (int)k_result(K_CALL2(K_KILL, pid, signal)); }

int _execve(const char* path, char* const argv[], char* const envp[]) {
  return (int)k_result(K_CALL3(K_EXECVE, path, argv, envp));
}

extern char** environ;

/* newlib has execve (over _execve) but not these two; the game leaves through execl. */
int execv(const char* path, char* const argv[]) { return _execve(path, argv, environ); }

int execl(const char* path, const char* arg0, ...) {
  /* The launcher takes a handful of arguments; more than this many is refused. */
  enum { MaxArguments = 32 };
  char* argv[MaxArguments + 1];
  va_list args;
  va_start(args, arg0);
  int n = 0;
  for (const char* arg = arg0; arg != NULL; arg = va_arg(args, const char*)) {
    if (n == MaxArguments) {
      va_end(args);
      errno = E2BIG;
      return -1;
    }
    argv[n++] = (char*)arg;
  }
  va_end(args);
  argv[n] = NULL;
  return _execve(path, argv, environ);
}

/* The game never forks; a fork would share newlib's state with no locking. */
int _fork(void) {
  errno = ENOSYS;
  return -1;
}

int _wait(int* status) { return (int)k_result(K_CALL4(K_WAIT4, -1, status, 0, 0)); }
