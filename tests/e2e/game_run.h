// One run of the real game under a private X server: start it, wait for what it shows, keep evidence of failures.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <deque>
#include <string>
#include <thread>
#include <utility>

#include "game_window.h"
#include "picture.h"
#include "x_server.h"

// Generous limits: the machine may be busy with other builds and tests.
constexpr int StartLimitMs = 20000;
constexpr int ReactLimitMs = 3000;

using Clock = std::chrono::steady_clock;
inline double MsSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Polls until done() holds or timeoutMs passes; true when it held.
template <typename F>
bool WaitFor(int timeoutMs, F done) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (done()) return true;
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// The game's art, read from the same data/ the game reads.
struct Art {
  Picture courtA;  // VsCpu
  Picture courtB;  // TwoPlayer
  Strip player1;
  Strip player2;
  Strip digits;
};
const Art& GameArt();

class GameRun : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts build/parvona in dir (the repository root unless given); with
  // diskSound, SDL's disk driver writes the sound to audioPath (and SDL
  // itself prints a notice about it), else the sound goes nowhere.
  void StartGame(const std::string& dir = PARVONA_SOURCE_DIR);
  // Waits for the game's window and gives it the keyboard; 0 on time-out.
  Window WaitForWindow();
  // A capture of the game's window, kept for the artifacts of a failure.
  Picture Capture(const std::string& label);
  // A capture of the whole screen, kept likewise.
  Picture CaptureFullScreen(const std::string& label);
  // Captures until the window shows `shown` (not `other`); the last capture.
  Picture WaitForCourt(const Picture& shown, const Picture& other, const std::string& what, int timeoutMs);
  void Press(unsigned long keysym) { SendKey(server.display(), keysym, true); }
  void Release(unsigned long keysym) { SendKey(server.display(), keysym, false); }
  void Tap(unsigned long keysym) {
    Press(keysym);
    Release(keysym);
  }
  // The game's stdout and stderr so far.
  std::string GameOutput() const;

  // The private server's screen, WxHxDEPTH; a test fixture may set its own before SetUp.
  std::string screen = "1024x768x24";
  XServer server;
  pid_t game = -1;
  Window window = 0;
  std::string work;        // a private temporary directory
  std::string configHome;  // the game's XDG_CONFIG_HOME, in work
  std::string audioPath;
  std::string outputPath;
  bool diskSound = false;

 private:
  void Keep(const std::string& label, const Picture& picture);

  std::deque<std::pair<std::string, Picture>> kept;
  int captures = 0;
};

// Where player `number`'s sprite is, searching x in [xMin, xMax] and y in
// [yMin, yMax] (top-left corners).
SpriteSpot LocatePlayer(const Picture& capture, int number, int xMin, int xMax, int yMin, int yMax);

// Player sprites are 86x107, drawn with their top-left at (x - 43, y - 107).
constexpr int SpriteLeft(int x) { return x - 43; }
constexpr int SpriteTop(int y) { return y - 107; }
