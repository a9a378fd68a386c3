// Mapping the SoC's register block from a physical-memory device.
#include "hw/register_window.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

namespace {
// The block lies at 3 GiB. With a 64-bit off_t that is the number itself; with a 32-bit one
// (the handheld's C library) the same 32 bits, which its mmap reads as an unsigned offset,
// as the handheld's own C library did.
constexpr std::uint32_t kRegisterBlockAddress = 0xC0000000u;
}  // namespace

RegisterWindow MapRegisterWindow(const char* path, RegisterSource source) {
  const int fd = open(path, O_RDWR);
  if (fd < 0) return nullptr;
  // A plain file where /dev/mem should be (an emulator's stand-in folder) holds no registers;
  // the check is on the opened file itself, so nothing can swap it in between.
  struct stat info {};
  if (fstat(fd, &info) != 0 || (source == RegisterSource::CharacterDevice && !S_ISCHR(info.st_mode))) {
    close(fd);
    return nullptr;
  }
  // Close-on-exec: at exit the game executes the launcher, which must not inherit a
  // read-write descriptor on the machine's physical memory. Set with fcntl, which the
  // handheld's Linux 2.4 knows (it ignores O_CLOEXEC).
  if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
    close(fd);
    return nullptr;
  }
  const off_t offset = sizeof(off_t) >= 8 ? static_cast<off_t>(kRegisterBlockAddress)
                                          : static_cast<off_t>(static_cast<std::int32_t>(kRegisterBlockAddress));
  void* base = mmap(nullptr, kRegisterWindowBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
  if (base == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  return static_cast<RegisterWindow>(base);
}
