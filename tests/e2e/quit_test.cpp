// Leaving the game: Escape, the window's close button, a missing data/ folder, and no display at all.
#include <X11/keysym.h>

#include <functional>

#include "game_run.h"
#include "support/child_process.h"

namespace {

using QuitTest = GameRun;

// Upper bound on the time from just before the event is sent until the exit is noticed, so it
// includes WaitForExit's polling interval of 500 microseconds.
constexpr double QuitLimitMs = 200.0;

struct QuitPath {
  const char* name;
  std::function<void(Display*, Window)> act;
  unsigned long heldKey;  // let go after the game has ended; 0 for none
};

TEST_F(QuitTest, EscapeAndCloseButtonEndTheGameAtOnce) {
  const QuitPath paths[] = {
      {"Escape pressed", [](Display* d, Window) { SendKey(d, XK_Escape, true); }, XK_Escape},
      {"window closed", [](Display* d, Window w) { SendCloseRequest(d, w); }, 0},
  };
  const Art& art = GameArt();
  // Each path gets its own game on the same X server, so the state left by one round must be
  // cleared before the next.
  for (const QuitPath& path : paths) {
    SCOPED_TRACE(path.name);
    StartGame();
    ASSERT_NE(WaitForWindow(), 0u);
    ASSERT_TRUE(ShowsCourt(WaitForCourt(art.courtA, art.courtB, "VsCpu court", StartLimitMs), art.courtA, art.courtB));
    // Taken before the event goes out, so the time spent sending it counts towards the limit.
    const auto sent = Clock::now();
    path.act(server.display(), window);
    int status = -1;
    // Waits far longer than QuitLimitMs so that a slow exit is reported with its measured time;
    // only a game that hangs stops the test here.
    ASSERT_TRUE(WaitForExit(game, 10000, &status)) << "the game still runs 10 s after: " << path.name;
    const double took = MsSince(sent);
    // WaitForExit has reaped the process, so its pid may be reused by the system; StopProcess
    // ignores -1.
    game = -1;
    EXPECT_EQ(status, 0);
    EXPECT_LT(took, QuitLimitMs) << "the game took " << took << " ms to end";
    EXPECT_EQ(GameOutput(), "") << "the game prints nothing";
    std::cout << path.name << ": ended " << took << " ms after the event\n";
    window = 0;
    // Without this release Escape would still be down on the server when the next round's game
    // starts.
    if (path.heldKey) SendKey(server.display(), path.heldKey, false);
  }
}

TEST_F(QuitTest, MissingDataEndsSilentlyWithStatusOne) {
  StartGame(work);  // an empty directory: no data/
  int status = -1;
  ASSERT_TRUE(WaitForExit(game, StartLimitMs, &status)) << "the game kept running without data/";
  game = -1;
  // Exactly 1 tells a deliberate exit from a failed exec (127) or a death by signal (128 plus its
  // number).
  EXPECT_EQ(status, 1);
  EXPECT_EQ(GameOutput(), "");
}

TEST(PlayScriptTest, WithoutDisplaySaysSoInOneSentence) {
  char pattern[] = "/tmp/parvona-play-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string output = std::string(pattern) + "/output.txt";
  const pid_t play = StartProcess({std::string(PARVONA_SOURCE_DIR) + "/scripts/play"}, pattern,
                                  EnvironmentWith({"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, {}), output);
  ASSERT_GT(play, 0);
  int status = -1;
  const bool ended = WaitForExit(play, 60000, &status);
  if (!ended) StopProcess(play);
  // Output is read and the directory removed before the assertions, since a failing ASSERT returns
  // from the test at once.
  const std::string said = ReadFile(output);
  std::remove(output.c_str());
  rmdir(pattern);
  ASSERT_TRUE(ended) << "scripts/play still runs after 60 s without a display; it said: " << said;
  EXPECT_NE(status, 0);
  // Must precede the newline check: for an empty string size() - 1 wraps round to npos, which
  // equals a failed find, and the check would pass.
  ASSERT_FALSE(said.empty()) << "scripts/play said nothing";
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "expected one line, got: " << said;
  EXPECT_NE(said.find("display"), std::string::npos) << "expected it to name the missing display: " << said;
  // One sentence: no full stop inside the line.
  EXPECT_EQ(said.find(". "), std::string::npos) << "expected one sentence: " << said;
}

}  // namespace
