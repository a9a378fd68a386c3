// A headless game for tests: SDL's dummy video, a private copy of data/ as working directory.
#include "support/headless_game.h"

#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "app/events.h"
#include "app/process_state.h"
#include "app/startup.h"

namespace fs = std::filesystem;

namespace {

// Runs the game inside the test process with data and settings folders of its own. A SoundRecorder
// puts itself in activeRecorder, where the captureless hook finds it, so only one can record at a
// time. SetUp resets the process state, enters the copied data and starts video; StartMatch then
// goes through the real start-up, and TearDown shuts the game down and puts the directory back.
SoundRecorder* activeRecorder = nullptr;

}  // namespace

DataDir::DataDir() {
  const std::string pattern = (fs::temp_directory_path() / "parvona-test-XXXXXX").string();
  // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
  path_ = name.data();
  fs::copy(PARVONA_DATA_DIR, path_ + "/data", fs::copy_options::recursive);
}

DataDir::~DataDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void DataDir::remove(const std::string& name) const { fs::remove(file(name)); }

void DataDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(file(name), std::ios::binary | std::ios::trunc) << bytes;
}

SoundRecorder::SoundRecorder() {
  activeRecorder = this;
  SetPlaySoundHook([](SoundId id) { activeRecorder->ids.push_back(id); });
}

SoundRecorder::~SoundRecorder() {
  // The hook goes first, since it dereferences activeRecorder.
  SetPlaySoundHook(nullptr);
  activeRecorder = nullptr;
}

void QueueButton(int button, bool pressed) { QueueInput(ButtonInput(button, pressed)); }

void GameTest::SetUp() {
  ResetProcessState();
  // The reset forgot the hook; the recorder is this test's.
  SetPlaySoundHook([](SoundId id) { activeRecorder->ids.push_back(id); });
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  oldDir = cwd;
  ASSERT_EQ(chdir(data.path().c_str()), 0);
  if (const char* home = getenv("XDG_CONFIG_HOME")) {
    hadConfigHome = true;
    oldConfigHome = home;
  }
  // Settings now land in the folder that DataDir deletes.
  setenv("XDG_CONFIG_HOME", (data.path() + "/config").c_str(), 1);
  ASSERT_EQ(StartVideo(&ctx.screen, &ctx.joystick), 0);
}

void GameTest::StartMatch() {
  StartOptions quiet;
  quiet.sound = false;
  ASSERT_EQ(StartUp(ctx, quiet), 0);
  // Drops any sound recorded during start-up, so a test sees only what follows.
  sounds.clear();
}

void GameTest::TearDown() {
  // With a null screen, as when video never started, the game's shutdown is skipped.
  if (ctx.screen) ShutdownGame(ctx);
  ctx = GameContext{};
  SDL_Quit();
  ResetProcessState();
  if (!oldDir.empty()) {
    EXPECT_EQ(chdir(oldDir.c_str()), 0);
  }
  if (hadConfigHome)
    setenv("XDG_CONFIG_HOME", oldConfigHome.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}
