// The CPU clock and second-core sequences against an in-memory register window.
#include "hw/register_sequences.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// A 64 KB window whose every register starts at a known value, so that a write to the
// wrong offset or a lost bit shows.
class RegisterWindowTest : public ::testing::Test {
 protected:
  void Fill(std::uint16_t pattern) {
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = static_cast<std::uint16_t>(pattern ^ (i * 0x9E37u));
    before = words;
  }
  std::uint16_t At(std::uint32_t byteOffset) const { return words[byteOffset / 2]; }
  std::uint16_t Before(std::uint32_t byteOffset) const { return before[byteOffset / 2]; }
  // Every register except those listed is as it was.
  void ExpectUnchangedExcept(std::initializer_list<std::uint32_t> touched) const {
    for (std::uint32_t offset = 0; offset < kRegisterWindowBytes; offset += 2) {
      bool listed = false;
      for (std::uint32_t t : touched) listed = listed || t == offset;
      if (!listed) {
        ASSERT_EQ(At(offset), Before(offset)) << "offset 0x" << std::hex << offset;
      }
    }
  }
  RegisterWindow Window() { return words.data(); }

  std::vector<std::uint16_t> words = std::vector<std::uint16_t>(kRegisterWindowBytes / 2);
  std::vector<std::uint16_t> before;
};

struct ClockCase {
  int mhz;
  std::uint16_t written;
};

TEST_F(RegisterWindowTest, CpuClockWritesOnlyThePllValue) {
  const ClockCase cases[] = {{66, 0x1204},  {65, 0x1204},  {1, 0x1204},   {-5, 0x1204},  {100, 0x2004},
                             {120, 0x2804}, {200, 0x4904}, {319, 0x7904}, {320, 0x7A04}, {1000, 0x7A04}};
  for (const ClockCase& c : cases) {
    Fill(0x5AA5);
    SetCpuClockIn(Window(), c.mhz);
    EXPECT_EQ(At(kMainPllSetValue), c.written) << c.mhz << " MHz";
    ExpectUnchangedExcept({kMainPllSetValue});
  }
}

TEST_F(RegisterWindowTest, CpuClockOfZeroWritesNothing) {
  Fill(0x1234);
  SetCpuClockIn(Window(), 0);
  ExpectUnchangedExcept({});
}

TEST_F(RegisterWindowTest, SecondCoreStopChangesOnlyItsBits) {
  for (int pattern : {0x0000, 0xFFFF, 0x5A5A, 0xA5A5}) {
    SCOPED_TRACE(pattern);
    Fill(static_cast<std::uint16_t>(pattern));
    StopSecondCoreIn(Window());
    EXPECT_EQ(At(kArm940InterruptEnable), 0);
    EXPECT_EQ(At(kArm940InterruptPending), 0xFFFF);
    EXPECT_EQ(At(kArm940Control), Before(kArm940Control) | 0x0080);
    EXPECT_EQ(At(kSystemClockEnable), Before(kSystemClockEnable) & 0xFFFE);
    ExpectUnchangedExcept({kArm940InterruptEnable, kArm940InterruptPending, kArm940Control, kSystemClockEnable});
  }
}

// An unmapped window must never be dereferenced: an access would fault the child.
TEST(UnmappedRegisterWindow, MakesNoAccess) {
  EXPECT_EXIT(
      {
        SetCpuClockIn(nullptr, 120);
        SetCpuClockIn(nullptr, 1000);
        StopSecondCoreIn(nullptr);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
