/* A second flow of control in the same memory: clone with the flags both Linux 2.4 and
   qemu accept. */
#include "include/kernel_thread.h"

#include "kernel.h"

int kernel_clone_raw(int (*fn)(void*), void* stack_top, void* arg, int flags);

/* CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_THREAD | CLONE_SYSVSEM, and no
   signal when the thread ends. Linux 2.4's do_fork (kernel/fork.c) refuses only CLONE_PID
   (2.4.19 and later also CLONE_NEWNS with CLONE_FS), puts a CLONE_THREAD child in the
   caller's thread group and never looks at 0x40000 (CLONE_SYSVSEM from 2.5 on). qemu-user
   7.2 takes a clone sharing memory only with the whole set (CLONE_THREAD_FLAGS in
   linux-user/syscall.c) and answers EINVAL to the LinuxThreads-style set without it. */
#define THREAD_CLONE_FLAGS 0x00050F00

int kernel_thread_start(int (*fn)(void*), void* stack_top, void* arg) {
  return (int)k_result(kernel_clone_raw(fn, stack_top, arg, THREAD_CLONE_FLAGS));
}
