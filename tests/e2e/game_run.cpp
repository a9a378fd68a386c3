// One run of the real game under a private X server: start it, wait for what it shows, keep evidence of failures.
#include "game_run.h"

#include <stdlib.h>

#include <filesystem>

#include "support/child_process.h"

namespace fs = std::filesystem;

namespace {

// WaitFor polls about every 2 ms and each poll may capture, so Keep holds only the newest
// pictures; without a limit a 20 second wait would pile up thousands.
constexpr size_t KeptCaptures = 8;

std::string DataFile(const std::string& name) { return std::string(PARVONA_SOURCE_DIR) + "/data/" + name; }

// Names the artifact folder as suite, dot, test. Parameterized tests have slashes in their names,
// which would turn into nested folders, hence the underscores. Only valid while a test is running,
// since current_test_info() is null otherwise.
std::string TestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}

}  // namespace

// The bitmaps are read once, on the first call, and shared by the tests of this process. An
// unreadable file just leaves its picture empty, which SetUp reports.
const Art& GameArt() {
  static const Art art = [] {
    Art a;
    a.courtA = LoadArt(DataFile("fondoA.bmp"));
    a.courtB = LoadArt(DataFile("fondoB.bmp"));
    a.player1 = {LoadArt(DataFile("personaje_1.bmp")), 10};
    a.player2 = {LoadArt(DataFile("personaje_2.bmp")), 10};
    a.digits = {LoadArt(DataFile("fuente.bmp")), 10};
    return a;
  }();
  return art;
}

void GameRun::SetUp() {
  // mkdtemp writes the final name into this array, so it cannot be a string constant.
  char pattern[] = "/tmp/parvona-e2e-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  work = pattern;
  configHome = work + "/config";
  audioPath = work + "/audio.raw";
  outputPath = work + "/game-output.txt";
  const Art& art = GameArt();
  // A fatal failure in SetUp makes gtest skip the test body but still run TearDown.
  ASSERT_FALSE(art.courtA.empty() || art.courtB.empty() || art.player1.art.empty() || art.player2.art.empty() ||
               art.digits.art.empty())
      << "the game's bitmaps in " << PARVONA_SOURCE_DIR << "/data could not be read";
  std::string error;
  ASSERT_TRUE(server.Start(work + "/xvfb.log", &error, screen)) << error;
}

void GameRun::TearDown() {
  // The game stops first, so it no longer writes to the logs copied below.
  StopProcess(game);
  const fs::path keep = fs::path(PARVONA_E2E_ARTIFACTS) / TestName();
  std::error_code ignored;
  // Happens on success too: a folder left here means that the test's latest run failed.
  fs::remove_all(keep, ignored);
  if (HasFailure()) {
    fs::create_directories(keep, ignored);
    for (const auto& [label, picture] : kept) SavePicture(picture, (keep / (label + ".ppm")).string());
    // audio.raw exists only after a run with diskSound; the error code keeps a missing file from
    // throwing and losing the rest.
    for (const char* file : {"audio.raw", "game-output.txt", "xvfb.log"})
      fs::copy_file(fs::path(work) / file, keep / file, ignored);
    std::cout << "captures and logs of this run kept in " << keep.string() << "\n";
  }
  fs::remove_all(work, ignored);
}

void GameRun::StartGame(const std::string& dir) {
  // The game's settings stay in this run's own folder, which a restart finds again.
  std::vector<std::string> settings = {"DISPLAY=" + server.name(), "SDL_AUDIODRIVER=dummy",
                                       "XDG_CONFIG_HOME=" + configHome};
  // Replaces the whole list, so the display and settings folder must be repeated here. The delay
  // is the driver's wait between buffers, in milliseconds.
  if (diskSound)
    settings = {"DISPLAY=" + server.name(), "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audioPath,
                "SDL_DISKAUDIODELAY=5", "XDG_CONFIG_HOME=" + configHome};
  const std::vector<std::string> env =
      EnvironmentWith({"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE"}, settings);
  game = StartProcess({PARVONA_GAME_BINARY}, dir, env, outputPath);
  // This ends StartGame only, not the test that called it.
  ASSERT_GT(game, 0) << "could not start " << PARVONA_GAME_BINARY;
}

Window GameRun::WaitForWindow() {
  // Sets the member that Capture reads, so a test calls this before its first capture. On time-out
  // the member is 0 and the focus step is skipped.
  WaitFor(StartLimitMs, [&] { return (window = FindTopWindow(server.display())) != 0; });
  if (window) FocusWindow(server.display(), window);
  return window;
}

Picture GameRun::Capture(const std::string& label) {
  Picture picture = CaptureWindow(server.display(), window);
  Keep(label, picture);
  return picture;
}

Picture GameRun::CaptureFullScreen(const std::string& label) {
  Picture picture = CaptureScreen(server.display());
  Keep(label, picture);
  return picture;
}

void GameRun::Keep(const std::string& label, const Picture& picture) {
  // The number goes on counting when old pictures are dropped, so repeated labels still give
  // distinct file names: after 12 captures, 4- to 11- are left.
  kept.emplace_back(std::to_string(captures++) + "-" + label, picture);
  if (kept.size() > KeptCaptures) kept.pop_front();
}

Picture GameRun::WaitForCourt(const Picture& shown, const Picture& other, const std::string& what, int timeoutMs) {
  Picture last;
  const bool seen = WaitFor(timeoutMs, [&] {
    last = Capture(what);
    return ShowsCourt(last, shown, other);
  });
  // The failure is not fatal and the last capture is still returned; callers wrap it in ShowsCourt
  // and an ASSERT to stop there.
  if (!seen) {
    const CourtCount c = CountCourt(last, shown, other);
    ADD_FAILURE() << "expected the " << what << " within " << timeoutMs << " ms; the last capture (" << last.w << "x"
                  << last.h << ") matched it in " << c.likeFirst << " and the other court in " << c.likeSecond
                  << " of the " << c.differing << " pixels where the two courts differ";
  }
  return last;
}

std::string GameRun::GameOutput() const { return ReadFile(outputPath); }

SpriteSpot LocatePlayer(const Picture& capture, int number, int xMin, int xMax, int yMin, int yMax) {
  const Art& art = GameArt();
  // Any number but 1 selects player 2's strip. A weak or missing match is no error here, so
  // callers must look at the score.
  return FindSprite(capture, number == 1 ? art.player1 : art.player2, xMin, xMax, yMin, yMax);
}
