// A headless game for tests: SDL's dummy video, a copy of data/ as working directory.
#include "support/game_fixture.h"

#include <unistd.h>

#include <SDL.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/match.h"
#include "app/pacer.h"
#include "app/scoreboard.h"
#include "app/startup.h"
#include "court/ball.h"
#include "court/player.h"
#include "present/bitmap.h"
#include "present/draw.h"

namespace fs = std::filesystem;

// Gives each test a private copy of the game's data and, on request, a match to run on it. SetUp
// enters the copy, opens the screen, sets the game's globals and hooks the sounds; StartMatch then
// loads the backgrounds and fills ctx. TearDown frees the match and leaves the copy before the
// DataDir member deletes it.
DataDir::DataDir() {
  char pattern[] = "/tmp/parvona-test-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (!made) throw std::runtime_error("mkdtemp failed");
  path_ = made;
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

std::vector<SoundId> GameTest::sounds;

void GameTest::SetUp() {
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  oldDir = cwd;
  ASSERT_EQ(chdir(data.path().c_str()), 0);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
  ctx.screen = SDL_SetVideoMode(640, 480, 16, SDL_HWSURFACE | SDL_DOUBLEBUF);
  ASSERT_NE(ctx.screen, nullptr);
  // These globals outlive a test, so values left by the one before would carry over.
  currentMode = VsCpu;
  switchRequested = 0;
  touchCounter = 0;
  spinPhase = 0.0f;
  framePacer = FramePacer{};
  sounds.clear();
  // A lambda without captures cannot reach the fixture object, so sounds is static.
  SetPlaySoundHook([](SoundId id) { sounds.push_back(id); });
}

void GameTest::StartMatch() {
  backgroundA = LoadBitmap("data/fondoA.bmp", 0);
  backgroundB = LoadBitmap("data/fondoB.bmp", 0);
  // ctx.background only borrows the surface; FreeMatch frees both through their own variables.
  ctx.background = backgroundA;
  ASSERT_EQ(NewMatch(ctx), 0);
}

void GameTest::FreeMatch() {
  FreeBall(ctx.ball);
  FreePlayer(ctx.player1);
  FreePlayer(ctx.player2);
  FreeScoreboard(ctx.scoreboard);
  SDL_FreeSurface(backgroundA);
  SDL_FreeSurface(backgroundB);
  backgroundA = backgroundB = nullptr;
  // TearDown frees again even after a test has done so, and must then find no old pointers.
  ctx = GameContext{};
}

void GameTest::TearDown() {
  FreeMatch();
  SetPlaySoundHook(nullptr);
  SDL_Quit();
  if (!oldDir.empty()) {
    EXPECT_EQ(chdir(oldDir.c_str()), 0);
  }
}
