/* Memory mappings on the handheld's kernel: Linux's values for ARM. */
#ifndef PARVONA_RUNTIME_SYS_MMAN_H
#define PARVONA_RUNTIME_SYS_MMAN_H

#include <stddef.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PROT_NONE 0x0
#define PROT_READ 0x1
#define PROT_WRITE 0x2
#define PROT_EXEC 0x4
#define MAP_SHARED 0x01
#define MAP_PRIVATE 0x02
#define MAP_FIXED 0x10
#define MAP_ANONYMOUS 0x20
#define MAP_ANON MAP_ANONYMOUS
#define MAP_FAILED ((void*)-1)

/* offset is a byte offset read as unsigned 32 bits, a multiple of 4096. */
void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset);
int munmap(void* address, size_t length);

#ifdef __cplusplus
}
#endif

#endif
