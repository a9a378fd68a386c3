// ReplayFile files: what is written reads back the same, runs keep the file small, and every
// malformed file is refused with its reason, never read past its end.
#include <gtest/gtest.h>

#include <random>

#include "replay/replay_file.h"

namespace {

// A room's buttons as players hold them: each side keeps its buttons for a while, then others.
ReplayFile Played(uint32_t ticks, uint64_t seed) {
  std::mt19937_64 random(seed);
  ReplayFile r;
  r.stateEncoding = 1;
  r.startUtc = 1797552000;  // 2026-12-18T00:00:00Z
  r.finalHash = 0x0123456789abcdefull;
  uint8_t held[2] = {0, 0};
  uint32_t until[2] = {0, 0};
  for (uint32_t t = 1; t <= ticks; ++t) {
    for (int side = 0; side < 2; ++side) {
      if (t >= until[side]) {
        held[side] = static_cast<uint8_t>(random() % 8);
        until[side] = t + 5 + static_cast<uint32_t>(random() % 60);
      }
    }
    r.buttons1.push_back(held[0]);
    r.buttons2.push_back(held[1]);
    if (t % 700 == 0) r.marks.push_back({t, ReplayMark::Kind::Point, static_cast<uint8_t>(t / 1400), 3});
  }
  r.marks.push_back({ticks, ReplayMark::Kind::Match, 15, 9});
  return r;
}

void ExpectSame(const ReplayFile& a, const ReplayFile& b) {
  EXPECT_EQ(a.stateEncoding, b.stateEncoding);
  EXPECT_EQ(a.startUtc, b.startUtc);
  EXPECT_EQ(a.finalHash, b.finalHash);
  EXPECT_EQ(a.buttons1, b.buttons1);
  EXPECT_EQ(a.buttons2, b.buttons2);
  ASSERT_EQ(a.marks.size(), b.marks.size());
  for (size_t i = 0; i < a.marks.size(); ++i) {
    EXPECT_EQ(a.marks[i].tick, b.marks[i].tick);
    EXPECT_EQ(a.marks[i].kind, b.marks[i].kind);
    EXPECT_EQ(a.marks[i].points1, b.marks[i].points1);
    EXPECT_EQ(a.marks[i].points2, b.marks[i].points2);
  }
}

TEST(ReplayFile, ReadsBackWhatWasWrittenAndStaysSmall) {
  for (uint32_t ticks : {0u, 1u, 127u, 128u, 6000u, 180000u}) {
    ReplayFile written = Played(ticks, ticks + 1);
    if (ticks == 0) written.marks.clear();
    const std::vector<uint8_t> bytes = WriteReplay(written);
    ReplayFile read;
    ASSERT_EQ(ReadReplay(bytes.data(), bytes.size(), read), ReplayError::None) << ticks;
    ExpectSame(read, written);
    if (ticks == 6000) {
      // A minute of play: players change their buttons a few times a second.
      std::printf("a minute of play: %zu bytes\n", bytes.size());
      EXPECT_LT(bytes.size(), 4096u);
    }
  }
  // A run longer than a LEB128 byte holds, and one that fills the day.
  ReplayFile idle;
  idle.buttons1.assign(MaxReplayTicks, 0);
  idle.buttons2.assign(MaxReplayTicks, 4);
  const std::vector<uint8_t> bytes = WriteReplay(idle);
  ReplayFile read;
  ASSERT_EQ(ReadReplay(bytes.data(), bytes.size(), read), ReplayError::None);
  EXPECT_EQ(read.Ticks(), MaxReplayTicks);
  EXPECT_EQ(read.buttons2.back(), 4);
}

TEST(ReplayFile, MalformedFilesAreRefusedWithTheirReason) {
  const std::vector<uint8_t> good = WriteReplay(Played(3000, 7));
  auto with = [&](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> out = good;
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<long>(at));
    return out;
  };
  // Header offsets: format 4, encoding 6, start 8, ticks 16, hash 20, runs 28, marks 32; runs at 36.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    ReplayError error;
  };
  const Case cases[] = {
      {"empty", {}, ReplayError::Truncated},
      {"a script replay", {'#', ' ', 'a', 'r', 'g', 's'}, ReplayError::NotAReplay},
      {"a header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 20), ReplayError::Truncated},
      {"cut in the runs", std::vector<uint8_t>(good.begin(), good.begin() + 41), ReplayError::Truncated},
      {"cut in the marks", std::vector<uint8_t>(good.begin(), good.end() - 3), ReplayError::Truncated},
      {"one byte more", [&] {
         auto b = good;
         b.push_back(0);
         return b;
       }(), ReplayError::TrailingBytes},
      {"a later format", with(4, {2, 0}), ReplayError::LaterVersion},
      {"format 0", with(4, {0, 0}), ReplayError::BadValue},
      {"more ticks than a day", with(16, {0xff, 0xff, 0xff, 0x7f}), ReplayError::BadCounts},
      {"a billion runs", with(28, {0, 0xca, 0x9a, 0x3b}), ReplayError::BadCounts},
      {"a billion marks", with(32, {0, 0xca, 0x9a, 0x3b}), ReplayError::BadCounts},
      {"runs that fall short of the ticks", with(16, {0xb9, 0x0b, 0, 0}), ReplayError::BadCounts},
      {"a fourth button", with(36, {0x40}), ReplayError::BadValue},
      {"a run of no ticks", with(36, {0x00, 0x00}), ReplayError::BadValue},
      {"a mark past the end", with(good.size() - 7, {0xff, 0xff, 0, 0}), ReplayError::BadValue},
      {"a mark of no kind", with(good.size() - 3, {9}), ReplayError::BadValue},
  };
  for (const Case& c : cases) {
    ReplayFile read;
    read.finalHash = 1;
    EXPECT_EQ(ReadReplay(c.bytes.data(), c.bytes.size(), read), c.error) << c.what;
    EXPECT_EQ(read.Ticks(), 0u) << c.what;
    EXPECT_EQ(read.finalHash, 0u) << c.what << ": a refused file leaves nothing behind";
    EXPECT_FALSE(ReplayErrorText(c.error).empty());
  }
  // A file of a gigabyte is refused by its size, before a byte of it is looked at.
  ReplayFile read;
  EXPECT_EQ(ReadReplay(good.data(), size_t{1} << 30, read), ReplayError::TooLarge);
  EXPECT_EQ(ReplayErrorText(ReplayError::TooLarge), "the file is too large to be a replay (more than 32 MiB)");
}

}  // namespace
