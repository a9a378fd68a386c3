// Mapping the register block: the offset, shared writes, close-on-exec, refusals and failures.
#include "hw/register_window.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr off_t kBlock = 0xC0000000;

// A descriptor open on `path` other than `ours`, or -1.
int OtherDescriptorOn(const std::string& path, int ours) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const int fd = std::atoi(entry.path().filename().c_str());
    if (fd != ours && std::filesystem::read_symlink(entry.path(), error) == path) return fd;
  }
  return -1;
}

// A sparse file stands in for /dev/mem: the block sits 3 GiB into it.
TEST(RegisterWindowMapping, MapsTheBlockSharedAndClosesOnExec) {
  char path[] = "/tmp/parvona-mem-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, kBlock + kRegisterWindowBytes), 0);
  const std::uint16_t preset = 0x1357;
  ASSERT_EQ(pwrite(fd, &preset, 2, kBlock + kMainPllSetValue + 2), 2);

  RegisterWindow window = MapRegisterWindow(path, RegisterSource::AnyFile);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window[(kMainPllSetValue + 2) / 2], preset);
  SetCpuClockIn(window, 120);
  std::uint16_t stored = 0;
  ASSERT_EQ(pread(fd, &stored, 2, kBlock + kMainPllSetValue), 2);
  EXPECT_EQ(stored, 0x2804);

  const int kept = OtherDescriptorOn(path, fd);
  ASSERT_GE(kept, 0);
  EXPECT_NE(fcntl(kept, F_GETFD) & FD_CLOEXEC, 0);

  munmap(const_cast<std::uint16_t*>(window), kRegisterWindowBytes);
  close(kept);
  close(fd);
  unlink(path);
}

// The game's own call takes only a character device: a plain file standing in for /dev/mem,
// big enough to map, is refused and left as it was.
TEST(RegisterWindowMapping, RefusesAPlainFileUnlessAskedToTakeOne) {
  char path[] = "/tmp/parvona-mem-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, kBlock + kRegisterWindowBytes), 0);
  EXPECT_EQ(MapRegisterWindow(path), nullptr);
  EXPECT_EQ(MapRegisterWindow(path, RegisterSource::CharacterDevice), nullptr);
  EXPECT_EQ(OtherDescriptorOn(path, fd), -1);
  RegisterWindow window = MapRegisterWindow(path, RegisterSource::AnyFile);
  ASSERT_NE(window, nullptr);
  munmap(const_cast<std::uint16_t*>(window), kRegisterWindowBytes);
  const int kept = OtherDescriptorOn(path, fd);
  if (kept >= 0) close(kept);
  close(fd);
  unlink(path);
}

// A character device is taken: /dev/zero maps at any offset and holds no machine's registers
// (its pages lie past the mapping's size there, so nothing is read).
TEST(RegisterWindowMapping, TakesACharacterDevice) {
  RegisterWindow window = MapRegisterWindow("/dev/zero");
  ASSERT_NE(window, nullptr);
  munmap(const_cast<std::uint16_t*>(window), kRegisterWindowBytes);
  const int kept = OtherDescriptorOn("/dev/zero", -1);
  if (kept >= 0) close(kept);
}

TEST(RegisterWindowMapping, IsNullWhenTheDeviceCannotBeOpenedOrMapped) {
  EXPECT_EQ(MapRegisterWindow("/nonexistent/mem"), nullptr);
  // Opens, but a 1-byte file has no page at the block's offset to map.
  EXPECT_EQ(MapRegisterWindow("/dev/null"), nullptr);
}

}  // namespace
