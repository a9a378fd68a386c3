// What the court tests share: SDL with stand-in artwork, and a sound recorder.
#include "court_env.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "fixture_data.h"

namespace {

// The hook is a plain function with no context argument, so the current log is reached through
// this pointer. One SoundLog may live at a time.
SoundLog* activeLog = nullptr;

void Record(SoundId id) {
  if (activeLog) activeLog->ids.push_back(id);
}

class CourtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_NE(SDL_SetVideoMode(640, 480, 16, 0), nullptr) << SDL_GetError();
    // The game loads by relative path, so the directory must be current before a test creates
    // anything.
    const std::string dir = MakeFixtureDataDir();
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }
  void TearDown() override { SDL_Quit(); }
};

}  // namespace

void StartCourtTestEnvironment() {
  // Headless even when run by hand outside ctest.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  // The final 0 keeps a value the caller has already set. Both variables must be in place before
  // SetUp calls SDL_Init.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::testing::AddGlobalTestEnvironment(new CourtEnvironment);
}

SoundLog::SoundLog() {
  activeLog = this;
  SetPlaySoundHook(Record);
}

SoundLog::~SoundLog() {
  SetPlaySoundHook(nullptr);
  activeLog = nullptr;
}

int SurfaceAlpha(const SDL_Surface* surface) { return (surface->flags & SDL_SRCALPHA) ? surface->format->alpha : -1; }
