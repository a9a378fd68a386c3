// The viewer's picture and keys: the seek bar follows the tick and answers presses, K shows
// the held buttons, the status line tells the time and speed.
#include <gtest/gtest.h>

#include <cstring>

#include "net/protocol.h"
#include "online/court_status.h"
#include "replay/replay_viewer.h"
#include "support/headless_game.h"
#include "viewer/viewer_frame.h"
#include "viewer/viewer_keys.h"

namespace {

// Checks the replay viewer through its key map, its seek bar geometry and its drawn picture. The
// first two tests call a plain function with tables of cases. The last opens a replay built by
// Recorded, moves it with Seek or Command, and calls DrawViewer before each look at ctx.screen,
// because the pixels change only when the viewer is drawn. Colours are compared with each other
// rather than with fixed values, so a new palette needs no change here.
TEST(ViewerKeys, EveryKeyOfTheHelpAndNoOther) {
  struct Case {
    SDLKey key;
    SDLMod mod;
    ViewerCommand command;
  };
  const Case cases[] = {
      {SDLK_SPACE, KMOD_NONE, ViewerCommand::PlayPause},       {SDLK_LEFT, KMOD_NONE, ViewerCommand::Back},
      {SDLK_LEFT, KMOD_LSHIFT, ViewerCommand::BackFar},        {SDLK_RIGHT, KMOD_NONE, ViewerCommand::Forward},
      {SDLK_RIGHT, KMOD_RSHIFT, ViewerCommand::ForwardFar},    {SDLK_PAGEUP, KMOD_NONE, ViewerCommand::PreviousPoint},
      {SDLK_PAGEDOWN, KMOD_NONE, ViewerCommand::NextPoint},    {SDLK_HOME, KMOD_NONE, ViewerCommand::Home},
      {SDLK_END, KMOD_NONE, ViewerCommand::End},               {SDLK_LEFTBRACKET, KMOD_NONE, ViewerCommand::Slower},
      {SDLK_RIGHTBRACKET, KMOD_NONE, ViewerCommand::Faster},   {SDLK_COMMA, KMOD_NONE, ViewerCommand::FrameBack},
      {SDLK_PERIOD, KMOD_NONE, ViewerCommand::FrameForward},   {SDLK_k, KMOD_NONE, ViewerCommand::ToggleButtons},
  };
  for (const Case& c : cases) {
    // Starts as Home so that a true return that never writes the command fails in every row but
    // Home's own.
    ViewerCommand got = ViewerCommand::Home;
    ASSERT_TRUE(ViewerCommandForKey(c.key, c.mod, got)) << c.key;
    EXPECT_EQ(got, c.command) << c.key;
  }
  // Escape and the volume keys stay the game's.
  for (SDLKey key : {SDLK_ESCAPE, SDLK_MINUS, SDLK_PLUS, SDLK_EQUALS, SDLK_KP_PLUS, SDLK_a}) {
    ViewerCommand got;
    EXPECT_FALSE(ViewerCommandForKey(key, KMOD_NONE, got)) << key;
  }
}

TEST(ViewerSeekBar, APressSeeksAlongItAndNowhereElse) {
  struct Case {
    int x, y;
    bool hit;
    uint32_t tick;
  };
  const uint32_t ticks = 60000;
  const Case cases[] = {
      {SeekBarLeft, SeekBarTop, true, 0},
      {SeekBarLeft - 5, SeekBarTop + 2, true, 0},  // a little before its start: the start
      {SeekBarRight, SeekBarBottom - 1, true, ticks},
      {SeekBarRight + 5, SeekBarTop, true, ticks},
      {(SeekBarLeft + SeekBarRight) / 2, SeekBarTop - 6, true, ticks / 2},
      {320, 240, false, 0},  // the court
      {320, SeekBarTop - 20, false, 0},
      {320, 479, false, 0},  // the status line
      {0, SeekBarTop, false, 0},
  };
  for (const Case& c : cases) {
    // 12345 is no row's expected tick, so a hit that leaves the tick unwritten is caught.
    uint32_t tick = 12345;
    EXPECT_EQ(SeekBarTick(c.x, c.y, ticks, tick), c.hit) << c.x << "," << c.y;
    if (c.hit) {
      EXPECT_EQ(tick, c.tick) << c.x << "," << c.y;
    }
  }
  // With no ticks the right end is also the start. Beginning at 1 proves that 0 is written.
  uint32_t tick = 1;
  ASSERT_TRUE(SeekBarTick(SeekBarRight, SeekBarTop, 0, tick));
  EXPECT_EQ(tick, 0u) << "an empty replay";
}

// Side 1 changes its buttons every 40 ticks: right for ticks 1 to 39, left and jump for 40 to 79,
// and so on. Tick 5999 gives 5999 / 40 = 149, which is odd, so left and jump. Side 2 holds left
// throughout.
ReplayFile Recorded(uint32_t ticks) {
  ReplayRecorder recorder;
  for (uint32_t t = 1; t <= ticks; ++t) {
    recorder.Add(static_cast<uint8_t>(t / 40 % 2 ? ButtonLeft | ButtonJump : ButtonRight), ButtonLeft);
  }
  return recorder.Finish(0);
}

using ViewerFrame = GameTest;

// Good only for two-byte pixels and a point inside the surface. The pitch counts bytes in a row,
// so x is doubled but pitch is not.
uint32_t PixelAt(SDL_Surface* s, int x, int y) {
  uint16_t value;
  std::memcpy(&value, static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 2, 2);
  return value;
}

TEST_F(ViewerFrame, TheSeekBarFollowsTheTickAndKShowsTheHeldButtons) {
  StartMatch();
  ASSERT_EQ(ctx.screen->format->BytesPerPixel, 2);
  CourtStatus status;
  ASSERT_TRUE(status.Load());
  ReplayViewer viewer;
  ASSERT_EQ(viewer.Open(Recorded(6000)), ReplayOpenError::None);
  const int y = (SeekBarTop + SeekBarBottom) / 2;
  const int quarter = SeekBarLeft + (SeekBarRight - SeekBarLeft) / 4;
  const int threeQuarters = SeekBarLeft + 3 * (SeekBarRight - SeekBarLeft) / 4;
  // Tick 3000 of 6000 fills half the bar, which puts the quarter point behind the tick and the
  // three-quarter point ahead of it.
  viewer.Seek(3000);
  DrawViewer(ctx, status, viewer);
  EXPECT_TRUE(SameState(ctx.match, viewer.State()));
  const uint32_t played = PixelAt(ctx.screen, quarter, y), ahead = PixelAt(ctx.screen, threeQuarters, y);
  EXPECT_NE(played, ahead);
  viewer.Seek(5999);
  DrawViewer(ctx, status, viewer);
  EXPECT_EQ(PixelAt(ctx.screen, threeQuarters, y), played) << "the bar fills as the replay plays";
  // The time runs at 100 ticks a second and is cut, not rounded: 5999 ticks show as 0:59.
  EXPECT_EQ(ViewerStatusText(viewer), "0:59 / 1:00  1x");

  // Tick 5999 of the fixture: side 1 holds left and jump, side 2 left.
  auto box = [&](int side, int k) { return PixelAt(ctx.screen, (side == 1 ? 20 : 620 - 68) + k * 24 + 2, 74); };
  viewer.Command(ViewerCommand::ToggleButtons);
  DrawViewer(ctx, status, viewer);
  // Side 1's boxes are sampled at x 22, 46 and 70, side 2's at 554, 578 and 602, in the order
  // left, right, jump.
  const uint32_t lit = box(1, 0);
  EXPECT_EQ(box(1, 2), lit);
  EXPECT_NE(box(1, 1), lit);
  EXPECT_EQ(box(2, 0), lit);
  EXPECT_NE(box(2, 1), lit);
  EXPECT_NE(box(2, 2), lit);
  viewer.Command(ViewerCommand::Slower);
  viewer.Command(ViewerCommand::PlayPause);
  EXPECT_EQ(ViewerStatusText(viewer), "0:59 / 1:00  1/2x  paused");
}

}  // namespace
