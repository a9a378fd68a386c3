// parvona-online --replay in a private X server, driven by real keys and clicks (XTest): it
// plays and pauses, seeks by key and by the seek bar, changes speed and shows the held buttons,
// all read back from the window's picture.
#include <gtest/gtest.h>
#include <unistd.h>
// After gtest: Xlib's None is a macro.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e/game_window.h"
#include "e2e/x_server.h"
#include "support/child_process.h"
#include "viewer/viewer_frame.h"

namespace {

using Clock = std::chrono::steady_clock;

// The seek bar's played and unplayed parts.
constexpr Rgb BarPlayed{90, 160, 255}, BarLeft{70, 70, 90};
// The held buttons' boxes (K): three a side, 20 pixels square, with a dark rim.
constexpr Rgb BoxRim{16, 16, 32};
constexpr int BoxTop = 72, BoxSize = 20, BoxStep = 24, BoxLefts[2] = {20, 552};
// Above the seek bar and the held buttons' row... the court; below the bar, the status line.
constexpr int CourtBottom = SeekBarTop - 8, StatusTop = SeekBarBottom + 6;

template <typename F>
bool WaitFor(int timeoutMs, F done) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

bool SameRows(const Picture& a, const Picture& b, int top, int bottom) {
  if (a.empty() || b.empty() || a.w != b.w) return false;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < a.w; ++x) {
      const Rgb p = a.at(x, y), q = b.at(x, y);
      if (p.r != q.r || p.g != q.g || p.b != q.b) return false;
    }
  return true;
}

// Where the seek bar's middle row is played and where not.
struct Bar {
  int played = 0, left = 0;
  int lastPlayed = -1, firstLeft = 1 << 20;
};

Bar ReadBar(const Picture& p) {
  Bar bar;
  if (p.empty()) return bar;
  const int y = (SeekBarTop + SeekBarBottom) / 2;
  for (int x = SeekBarLeft; x < SeekBarRight; ++x) {
    if (SameColour(p.at(x, y), BarPlayed)) {
      ++bar.played;
      bar.lastPlayed = x;
    } else if (SameColour(p.at(x, y), BarLeft)) {
      ++bar.left;
      bar.firstLeft = std::min(bar.firstLeft, x);
    }
  }
  return bar;
}

// The bar played up to x (give or take the playhead's width), unplayed after.
bool PlayedTo(const Picture& p, int x) {
  const Bar bar = ReadBar(p);
  return bar.played > (x - SeekBarLeft) * 3 / 4 && bar.left > (SeekBarRight - x) * 3 / 4 && bar.lastPlayed < x &&
         bar.lastPlayed >= x - 3 && bar.firstLeft > x && bar.firstLeft <= x + 3;
}

bool BoxesShown(const Picture& p) {
  if (p.empty()) return false;
  for (int left : BoxLefts)
    for (int k = 0; k < 3; ++k) {
      const int x0 = left + k * BoxStep;
      for (int i = 0; i < BoxSize; ++i) {
        for (auto [x, y] : {std::pair{x0 + i, BoxTop}, std::pair{x0 + i, BoxTop + BoxSize - 1},
                            std::pair{x0, BoxTop + i}, std::pair{x0 + BoxSize - 1, BoxTop + i}})
          if (!SameColour(p.at(x, y), BoxRim)) return false;
      }
    }
  return true;
}

struct Folder {
  std::filesystem::path path;
  Folder() {
    path = std::filesystem::temp_directory_path() / ("parvona-replay-desktop-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

class ReplayDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string replay = (folder.path / "two-minutes.pvr").string();
    const RunResult made =
        RunProgram({PARVONA_REPLAYGEN_BINARY, "--minutes", "2", "--seed", "5", replay}, folder.path.string(), {});
    ASSERT_EQ(made.status, 0) << made.output;
    std::string error;
    ASSERT_TRUE(x.Start((folder.path / "xvfb.log").string(), &error)) << error;
    output = (folder.path / "online.out").string();
    pid = StartProcess({PARVONA_ONLINE_BINARY, "--replay", replay}, PARVONA_SOURCE_DIR,
                       EnvironmentWith({"DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER"},
                                       {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy"}),
                       output);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitFor(20000, [&] { return (window = FindTopWindow(x.display())) != 0; }))
        << "no window; output: " << ReadFile(output);
    FocusWindow(x.display(), window);
    ASSERT_TRUE(WaitFor(10000, [&] { return ReadBar(Shot()).left > 0; })) << "no seek bar";
  }
  void TearDown() override {
    if (pid > 0) StopProcess(pid);
  }

  Picture Shot() { return CaptureWindow(x.display(), window); }
  void Tap(unsigned long keysym) {
    SendKey(x.display(), keysym, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    SendKey(x.display(), keysym, false);
  }
  void PointAt(int wx, int wy) {
    XWarpPointer(x.display(), None, window, 0, 0, 0, 0, wx, wy);
    XSync(x.display(), False);
  }
  void Button(bool press) {
    XTestFakeButtonEvent(x.display(), 1, press ? True : False, CurrentTime);
    XSync(x.display(), False);
  }
  // Two pictures a little apart show the same court: nothing plays.
  bool Still() {
    const Picture a = Shot();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return SameRows(a, Shot(), 0, a.h);
  }

  Folder folder;
  XServer x;
  pid_t pid = -1;
  Window window = 0;
  std::string output;
};

TEST_F(ReplayDesktop, KeysAndTheSeekBarDriveTheReplay) {
  // It plays from the start.
  const Picture first = Shot();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const Picture later = Shot();
  ASSERT_EQ(first.w, 640);
  ASSERT_EQ(first.h, 480);
  EXPECT_FALSE(SameRows(first, later, 0, CourtBottom)) << "the replay does not play";

  // Shift+Right: ten seconds on, into a rally, where the ball spins. Space pauses: the picture
  // stands still, spin and all.
  SendKey(x.display(), XK_Shift_L, true);
  Tap(XK_Right);
  SendKey(x.display(), XK_Shift_L, false);
  Tap(XK_space);
  ASSERT_TRUE(WaitFor(5000, [&] { return Still(); })) << "Space did not pause";
  const Picture paused = Shot();

  // ] plays faster: only the status line changes while paused.
  Tap(XK_bracketright);
  ASSERT_TRUE(WaitFor(5000, [&] { return !SameRows(paused, Shot(), StatusTop, 480); })) << "] changed nothing";
  const Picture faster = Shot();
  EXPECT_TRUE(SameRows(paused, faster, 0, CourtBottom)) << "] moved the court";

  // Right seeks a second on: another court, still paused.
  Tap(XK_Right);
  ASSERT_TRUE(WaitFor(5000, [&] { return !SameRows(faster, Shot(), 0, CourtBottom); })) << "Right did not seek";
  EXPECT_TRUE(Still());

  // End: the bar played to its end. Home: to its start.
  Tap(XK_End);
  ASSERT_TRUE(WaitFor(5000, [&] {
    const Bar bar = ReadBar(Shot());
    return bar.left == 0 && bar.played > (SeekBarRight - SeekBarLeft) * 3 / 4;
  })) << "End did not reach the end";
  Tap(XK_Home);
  ASSERT_TRUE(WaitFor(5000, [&] {
    const Bar bar = ReadBar(Shot());
    return bar.played == 0 && bar.left > (SeekBarRight - SeekBarLeft) * 3 / 4;
  })) << "Home did not go back to the start";

  // A click on the bar's middle goes there; a drag with the button held follows the pointer.
  const int middle = (SeekBarLeft + SeekBarRight) / 2, y = (SeekBarTop + SeekBarBottom) / 2;
  PointAt(middle, y);
  Button(true);
  Button(false);
  EXPECT_TRUE(WaitFor(5000, [&] { return PlayedTo(Shot(), middle); })) << "the click did not seek to the middle";
  const int threeQuarters = SeekBarLeft + (SeekBarRight - SeekBarLeft) * 3 / 4;
  PointAt(SeekBarLeft + 100, y);
  Button(true);
  PointAt(threeQuarters, y + 30);  // off the bar: the drag still follows along it
  EXPECT_TRUE(WaitFor(5000, [&] { return PlayedTo(Shot(), threeQuarters); })) << "the drag did not follow";
  Button(false);
  PointAt(SeekBarLeft + 50, y);  // the button up: moving no longer seeks
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(PlayedTo(Shot(), threeQuarters));

  // K shows each side's held buttons, and hides them again.
  EXPECT_FALSE(BoxesShown(Shot()));
  Tap(XK_k);
  EXPECT_TRUE(WaitFor(5000, [&] { return BoxesShown(Shot()); })) << "K showed no buttons";
  Tap(XK_k);
  EXPECT_TRUE(WaitFor(5000, [&] { return !BoxesShown(Shot()); })) << "K did not hide the buttons";

  // Space plays on from where the bar was left.
  Tap(XK_space);
  EXPECT_TRUE(WaitFor(5000, [&] { return ReadBar(Shot()).lastPlayed > threeQuarters; })) << "Space did not play on";

  Tap(XK_Escape);
  int status = -1;
  ASSERT_TRUE(WaitForExit(pid, 10000, &status)) << "Esc did not quit";
  pid = -1;
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile(output), "") << "the viewer printed while viewing";
}

TEST_F(ReplayDesktop, TheWindowsCloseQuits) {
  SendCloseRequest(x.display(), window);
  int status = -1;
  ASSERT_TRUE(WaitForExit(pid, 10000, &status)) << "the close request did not quit";
  pid = -1;
  EXPECT_EQ(status, 0);
}

}  // namespace
