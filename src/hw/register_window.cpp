// Mapping the SoC's register block from a physical-memory device.
#include "hw/register_window.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

// The block lies at 3 GiB, past what a 32-bit signed off_t can say.
static_assert(sizeof(off_t) >= 8, "build with _FILE_OFFSET_BITS=64");

namespace {
constexpr off_t kRegisterBlockAddress = 0xC0000000;
}

RegisterWindow MapRegisterWindow(const char* path) {
  // Close-on-exec: at exit the game executes the launcher, which must not inherit a
  // read-write descriptor on the machine's physical memory.
  const int fd = open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return nullptr;
  void* base = mmap(nullptr, kRegisterWindowBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, kRegisterBlockAddress);
  if (base == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  return static_cast<RegisterWindow>(base);
}
