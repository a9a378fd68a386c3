// The tick pacer against a fake clock: sleeps, catch-up, carried remainders, the wrap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "app/pacer.h"

namespace {

uint32_t fakeNow = 0;
uint32_t slept = 0;

class PacerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    framePacer = FramePacer{};
    fakeNow = 0;
    slept = 0;
    saved = SetPacerClock({[] { return fakeNow; },
                           [](uint32_t ms) {
                             slept += ms;
                             fakeNow += ms;
                           }});
  }
  void TearDown() override { SetPacerClock(saved); }
  PacerClock saved{};
};

struct PassCase {
  const char* name;
  int32_t gameTime;
  uint32_t now;
  int ticks;
  uint32_t sleep;
  int32_t gameTimeAfter;
};

TEST_F(PacerTest, OnePassTable) {
  const PassCase cases[] = {
      {"first pass 750 ms after start-up", 0, 750, 75, 0, 750}, {"3 ms after the last tick", 1000, 1003, 1, 7, 1010},
      {"exactly one period", 1000, 1010, 1, 0, 1010},           {"a stall of 1234 ms", 1000, 2234, 123, 0, 2230},
      {"loop ahead of the clock", 1000, 995, 1, 15, 1010},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.name);
    framePacer.gameTime = c.gameTime;
    fakeNow = c.now;
    slept = 0;
    EXPECT_EQ(TicksDue(), c.ticks);
    EXPECT_EQ(slept, c.sleep);
    EXPECT_EQ(framePacer.gameTime, c.gameTimeAfter);
  }
}

TEST_F(PacerTest, StallRemainderCountsTowardTheNextPass) {
  framePacer.gameTime = 0;
  fakeNow = 1234;
  EXPECT_EQ(TicksDue(), 123);
  fakeNow += 6;  // 4 ms left over + 6 ms = one whole tick, no sleep
  EXPECT_EQ(TicksDue(), 1);
  EXPECT_EQ(slept, 0u);
  EXPECT_EQ(framePacer.gameTime, 1240);
}

TEST_F(PacerTest, SteadyLoopRunsOneTickPerPeriod) {
  int ticks = 0;
  for (int pass = 0; pass < 100; ++pass) {
    fakeNow += 2;  // each pass does 2 ms of work
    ticks += TicksDue();
  }
  EXPECT_EQ(ticks, 100);
  EXPECT_EQ(framePacer.gameTime, 1000);
  EXPECT_EQ(fakeNow, 1000u);
}

// SDL's 32-bit millisecond clock wraps after 49.7 days; pacing goes on.
TEST_F(PacerTest, KeepsPacingAcrossTheClockWrap) {
  framePacer.gameTime = static_cast<int32_t>(UINT32_C(0xFFFFFFF6));  // 10 ms before the wrap
  fakeNow = UINT32_C(0xFFFFFFF6);
  int ticks = 0;
  for (int pass = 0; pass < 5; ++pass) {
    fakeNow += 10;
    ticks += TicksDue();
  }
  EXPECT_EQ(ticks, 5);
  EXPECT_EQ(framePacer.gameTime, 40);
  fakeNow += 1234;
  EXPECT_EQ(TicksDue(), 123);
}

TEST_F(PacerTest, CrossesTheSignedLimitOfGameTime) {
  framePacer.gameTime = INT32_MAX - 5;
  fakeNow = static_cast<uint32_t>(INT32_MAX) + 100u;
  EXPECT_EQ(TicksDue(), 10);
  EXPECT_EQ(static_cast<uint32_t>(framePacer.gameTime), static_cast<uint32_t>(INT32_MAX) - 5u + 100u);
}

// The browser's loop asks without sleeping: early passes get no tick.
TEST_F(PacerTest, TicksDueNowTable) {
  const PassCase cases[] = {
      {"first pass 750 ms after start-up", 0, 750, 75, 0, 750}, {"3 ms after the last tick", 1000, 1003, 0, 0, 1000},
      {"exactly one period", 1000, 1010, 1, 0, 1010},           {"a stall of 1234 ms", 1000, 2234, 123, 0, 2230},
      {"loop ahead of the clock", 1000, 995, 0, 0, 1000},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.name);
    framePacer.gameTime = c.gameTime;
    fakeNow = c.now;
    slept = 0;
    EXPECT_EQ(TicksDueNow(), c.ticks);
    EXPECT_EQ(slept, c.sleep);
    EXPECT_EQ(framePacer.gameTime, c.gameTimeAfter);
  }
}

// Animation frames at 60 or 120 Hz, or a tab hidden for 5 s: the game's time is the
// clock's, in whole ticks, and only frames with a tick due draw.
TEST_F(PacerTest, TicksDueNowKeepsPaceWhateverTheFrameRate) {
  struct RateCase {
    const char* name;
    double frameMs;
    uint32_t hiddenMs;
  };
  const RateCase cases[] = {{"60 Hz", 1000.0 / 60, 0},
                            {"120 Hz", 1000.0 / 120, 0},
                            {"144 Hz", 1000.0 / 144, 0},
                            {"60 Hz with the tab hidden 5 s", 1000.0 / 60, 5000}};
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.name);
    framePacer = FramePacer{};
    int ticks = 0, drawn = 0, frames = 0;
    for (double t = c.frameMs; t <= 6000.0; t += c.frameMs, ++frames) {
      fakeNow = static_cast<uint32_t>(t) + (t > 3000.0 ? c.hiddenMs : 0);
      const int due = TicksDueNow();
      ticks += due;
      drawn += due > 0 ? 1 : 0;
    }
    EXPECT_EQ(slept, 0u);
    EXPECT_EQ(ticks, static_cast<int>(fakeNow / 10));
    EXPECT_LE(drawn, frames);
    EXPECT_GE(drawn, std::min(frames, static_cast<int>(fakeNow / 10)) - 1);
  }
}

}  // namespace
