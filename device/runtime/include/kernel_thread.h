/* A thread on the handheld's Linux 2.4: a clone sharing memory, files and signal handlers. */
#ifndef PARVONA_RUNTIME_KERNEL_THREAD_H
#define PARVONA_RUNTIME_KERNEL_THREAD_H

#ifdef __cplusplus
extern "C" {
#endif

/* Runs fn(arg) on the stack ending at stack_top (8-byte aligned), which the caller owns
   and keeps until the thread has ended; the thread ends when fn returns. newlib is not
   thread-safe: the thread must call nothing of the C library (no malloc, no stdio, no
   errno). Gives the thread's id, or -1 with errno set. */
int kernel_thread_start(int (*fn)(void*), void* stack_top, void* arg);

#ifdef __cplusplus
}
#endif

#endif
