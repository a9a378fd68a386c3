/* Device control on the handheld's kernel: requests and structures are Linux's own. */
#ifndef PARVONA_RUNTIME_SYS_IOCTL_H
#define PARVONA_RUNTIME_SYS_IOCTL_H

#ifdef __cplusplus
extern "C" {
#endif

int ioctl(int fd, unsigned long request, ...);

#ifdef __cplusplus
}
#endif

#endif
