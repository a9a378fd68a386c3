/* From the entry to main: the environment, the constructors, then exit with main's status. */
#include <stdlib.h>

extern char** environ;
extern int main(int argc, char** argv, char** envp);
extern void __libc_init_array(void);
extern void __libc_fini_array(void);

void runtime_start(int argc, char** argv, char** envp) __attribute__((noreturn));

/* One program, no shared objects: the handle that destructors registered with
   __cxa_atexit name is the program itself. */
void* __dso_handle __attribute__((visibility("hidden"))) = 0;

void runtime_start(int argc, char** argv, char** envp) {
  environ = envp;
  /* The kernel hands over zeroed .bss; static constructors run before main and the
     destructors at exit, as with any hosted C++ program. */
  atexit(__libc_fini_array);
  __libc_init_array();
  exit(main(argc, argv, envp));
}
