// The window on a 1920x1080 screen: full screen and back, Escape in full screen, the larger
// window, and the settings a restart finds again (or, damaged, does not).
#include <X11/keysym.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "audio.h"
#include "game_run.h"
#include "support/child_process.h"

namespace fs = std::filesystem;

namespace {

// The court at 2x, centred on 1920x1080.
constexpr int FullX = 320, FullY = 60, FullScale = 2;

class WindowSizeTest : public GameRun {
 protected:
  WindowSizeTest() { screen = "1920x1080x24"; }

  // Waits until the game's top-level window is w x h and shows the court (at 2x centred
  // when full screen, else filling the window), so that the change is over; a window then
  // gets the keyboard, while full screen SDL keeps it itself.
  bool WaitForWindowSize(int w, int h) {
    const bool full = w == 1920 && h == 1080;
    int seenW = 0, seenH = 0;
    const bool sized = WaitFor(ReactLimitMs, [&] {
      window = FindTopWindow(server.display());
      return window && WindowSize(server.display(), window, &seenW, &seenH) && seenW == w && seenH == h;
    });
    if (!sized) {
      ADD_FAILURE() << "expected a " << w << "x" << h << " window within " << ReactLimitMs << " ms; the last was "
                    << seenW << "x" << seenH;
      return false;
    }
    const int x = full ? FullX : 0, y = full ? FullY : 0, scale = full ? FullScale : w / 640;
    const Picture shown = WaitForScaledCourt(full, x, y, scale, "after the change");
    if (!full) FocusWindow(server.display(), window);
    return ShowsCourt(Shrink(shown, x, y, scale), GameArt().courtA, GameArt().courtB);
  }

  // Captures (the window, or the whole screen) until they show the VsCpu court at the given
  // place and scale; the last capture.
  Picture WaitForScaledCourt(bool wholeScreen, int x, int y, int scale, const std::string& what) {
    const Art& art = GameArt();
    Picture last;
    const bool seen = WaitFor(ReactLimitMs, [&] {
      last = wholeScreen ? CaptureFullScreen(what) : Capture(what);
      return ShowsCourt(Shrink(last, x, y, scale), art.courtA, art.courtB);
    });
    EXPECT_TRUE(seen) << "expected the court at " << scale << "x with its top-left at (" << x << ", " << y
                      << ") within " << ReactLimitMs << " ms (" << what << "); the last capture was " << last.w << "x"
                      << last.h;
    return last;
  }

  // The 1x picture's own checks on a scaled one: sharp blocks, player 1 where the match
  // starts, black all around.
  void ExpectScaledPicture(const Picture& capture, int x, int y, int scale) {
    EXPECT_GE(SharpBlocks(capture, x, y, scale), 0.999)
        << "each pixel of the court an " << scale << "x" << scale << " block of one colour";
    const Picture court = Shrink(capture, x, y, scale);
    const Strip& player1 = GameArt().player1;
    double best = 0.0;
    for (int frame = 0; frame < player1.frames; ++frame)
      best = std::max(best, FrameScore(court, player1, frame, SpriteLeft(90), SpriteTop(430)));
    EXPECT_GE(best, 0.9) << "player 1 at its start (90, 430) in the court scaled back";
    EXPECT_EQ(BlackOutside(capture, x, y, 640 * scale, 480 * scale), 1.0) << "black beside the court";
  }

  void StartAndSeeTheCourt() {
    StartGame();
    ASSERT_NE(WaitForWindow(), 0u);
    const Art& art = GameArt();
    ASSERT_TRUE(ShowsCourt(WaitForCourt(art.courtA, art.courtB, "VsCpu court", StartLimitMs), art.courtA, art.courtB));
  }

  std::string SettingsFile() const { return configHome + "/parvona/settings"; }
};

TEST_F(WindowSizeTest, FullScreenScalesTheCourtAndGivesTheWindowBack) {
  StartAndSeeTheCourt();
  Tap(XK_F11);
  ASSERT_TRUE(WaitForWindowSize(1920, 1080));
  const Picture full = WaitForScaledCourt(true, FullX, FullY, FullScale, "full screen");
  ExpectScaledPicture(full, FullX, FullY, FullScale);

  Tap(XK_F11);
  ASSERT_TRUE(WaitForWindowSize(640, 480));
  const Art& art = GameArt();
  WaitForCourt(art.courtA, art.courtB, "the 640x480 window again", ReactLimitMs);
  EXPECT_EQ(WindowCaption(server.display(), window), "Parvona");
  EXPECT_EQ(GameOutput(), "") << "the game prints nothing";
}

TEST_F(WindowSizeTest, EscapeLeavesFullScreenAndTheNextOneQuits) {
  StartAndSeeTheCourt();
  Tap(XK_F11);
  ASSERT_TRUE(WaitForWindowSize(1920, 1080));
  Tap(XK_Escape);
  ASSERT_TRUE(WaitForWindowSize(640, 480));
  int status = -1;
  EXPECT_FALSE(WaitForExit(game, 0, &status)) << "the first Escape only left full screen";
  Tap(XK_Escape);
  ASSERT_TRUE(WaitForExit(game, 10000, &status)) << "the second Escape did not quit";
  game = -1;
  EXPECT_EQ(status, 0);
  EXPECT_EQ(GameOutput(), "");
}

TEST_F(WindowSizeTest, SizeKeyGivesTwiceTheWindowThenOnceAgain) {
  StartAndSeeTheCourt();
  Tap(XK_F10);
  ASSERT_TRUE(WaitForWindowSize(1280, 960));
  const Picture twice = WaitForScaledCourt(false, 0, 0, 2, "2x window");
  ExpectScaledPicture(twice, 0, 0, 2);
  // 3x (1920x1440) does not fit a 1080-line screen: back to 1x.
  Tap(XK_F10);
  ASSERT_TRUE(WaitForWindowSize(640, 480));
}

TEST_F(WindowSizeTest, ARestartFindsTheVolumeSizeAndFullScreenAsLeft) {
  StartAndSeeTheCourt();
  Tap(XK_F10);
  ASSERT_TRUE(WaitForWindowSize(1280, 960));
  // Volume 40 -> 80 -> 120. SDL takes a release and a press of one key at the same moment
  // for the key's auto-repeat, so the second press waits for the first one's effect.
  std::string settings;
  const auto settingsSay = [&](const std::string& lines) {
    return WaitFor(ReactLimitMs, [&] {
      settings = ReadFile(SettingsFile());
      return settings.find(lines) != std::string::npos;
    });
  };
  Tap(XK_KP_Add);
  ASSERT_TRUE(settingsSay("volume=80\nscale=2\nfullscreen=0\n")) << SettingsFile() << " holds: " << settings;
  Tap(XK_KP_Add);
  ASSERT_TRUE(settingsSay("volume=120\n")) << SettingsFile() << " holds: " << settings;
  Tap(XK_F11);
  ASSERT_TRUE(WaitForWindowSize(1920, 1080));
  ASSERT_TRUE(settingsSay("volume=120\nscale=2\nfullscreen=1\n")) << SettingsFile() << " holds: " << settings;
  SendCloseRequest(server.display(), window);
  int status = -1;
  ASSERT_TRUE(WaitForExit(game, 10000, &status));
  game = -1;
  ASSERT_EQ(status, 0);
  EXPECT_EQ(GameOutput(), "");

  diskSound = true;
  StartGame();
  ASSERT_TRUE(WaitForWindowSize(1920, 1080)) << "the game starts full screen, as it was left";
  ExpectScaledPicture(WaitForScaledCourt(true, FullX, FullY, FullScale, "full screen after the restart"), FullX, FullY,
                      FullScale);
  // The start jingle plays at the level the keys left, not start-up's own 80.
  const std::vector<int16_t> jingle = LoadEffect(std::string(PARVONA_SOURCE_DIR) + "/data/comienzo.wav");
  ASSERT_FALSE(jingle.empty());
  std::vector<int16_t> samples;
  ASSERT_TRUE(WaitFor(StartLimitMs, [&] {
    samples = ReadSamples(audioPath);
    return FirstSound(samples, 0) < samples.size();
  })) << "no sound after the restart";
  const size_t lead = FirstSound(AtVolume(jingle, 120), 0);
  const size_t onset = FirstSound(samples, 0);
  ASSERT_GE(onset, lead);
  const size_t at = onset - lead;
  // The disk driver writes through a stdio buffer: wait past what may still be unwritten.
  ASSERT_TRUE(WaitFor(StartLimitMs, [&] {
    samples = ReadSamples(audioPath);
    return samples.size() >= at + jingle.size() + 4096;
  }));
  EXPECT_NEAR(GainAt(samples, at, jingle), 120 / 128.0, 0.02) << "the jingle's level after the restart";

  Tap(XK_F11);
  ASSERT_TRUE(WaitForWindowSize(1280, 960)) << "leaving full screen gives the window's size as left";
}

TEST_F(WindowSizeTest, DamagedSettingsStartWithTheDefaults) {
  const std::string file = SettingsFile();
  const struct {
    const char* name;
    std::function<void()> make;
  } cases[] = {
      {"damaged", [&] { std::ofstream(file, std::ios::binary) << "scale=9\nfullscreen=yes\n\xff\xfe\x01scale"; }},
      {"a folder in its place", [&] { fs::create_directories(file); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    fs::remove_all(configHome, ignored);
    fs::create_directories(fs::path(file).parent_path());
    c.make();
    StartAndSeeTheCourt();
    int w = 0, h = 0;
    ASSERT_TRUE(WindowSize(server.display(), window, &w, &h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // A change the game cannot write (the folder case) is still made for this run.
    Tap(XK_F10);
    EXPECT_TRUE(WaitForWindowSize(1280, 960));
    EXPECT_EQ(GameOutput(), "");
    StopProcess(game);
    game = -1;
  }
}

}  // namespace
