// The event poll: quit on a press, volume and mode switch on a release, keys as buttons.
#include <gtest/gtest.h>

#include "app/events.h"
#include "app/match.h"
#include "support/game_fixture.h"

namespace {

class EventsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    SetMasterVolume(40);
  }
  static void PushButton(Uint8 type, int button) {
    SDL_Event e{};
    e.type = type;
    e.jbutton.type = type;
    e.jbutton.which = 0;
    e.jbutton.button = static_cast<Uint8>(button);
    e.jbutton.state = type == SDL_JOYBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
  }
  static void PushKey(Uint8 type, SDLKey key) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.keysym.sym = key;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
  }
  static int Queued() {
    int n = 0;
    SDL_Event e;
    while (SDL_PollEvent(&e)) ++n;
    return n;
  }
};

TEST_F(EventsTest, QuitStopsReadingTheQueue) {
  PushButton(SDL_JOYBUTTONDOWN, 8);
  PushButton(SDL_JOYBUTTONUP, 16);
  EXPECT_EQ(PollEvents(), 0);
  EXPECT_EQ(MasterVolume(), 40) << "the event after the quit must stay unread";
  EXPECT_EQ(Queued(), 1);
  EXPECT_TRUE(sounds.empty());

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 0);
  PushButton(SDL_JOYBUTTONUP, 9);
  EXPECT_EQ(PollEvents(), 0);
  EXPECT_EQ(switchRequested, 0);
  EXPECT_EQ(Queued(), 1);
}

TEST_F(EventsTest, ReleasingEightDoesNothing) {
  PushButton(SDL_JOYBUTTONUP, 8);
  EXPECT_EQ(PollEvents(), 1);
}

struct ButtonCase {
  int button;
  int volumeAfterRelease;
  int switchAfterRelease;
  std::vector<SoundId> soundsAfterRelease;
};

TEST_F(EventsTest, ModeAndVolumeButtonsActOnReleaseOnly) {
  const ButtonCase cases[] = {
      {9, 40, 1, {ModeSwitch}},
      {16, 80, 0, {}},
      {17, 0, 0, {}},
      {3, 40, 0, {}},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE("button " + std::to_string(c.button));
    SetMasterVolume(40);
    switchRequested = 0;
    sounds.clear();
    PushButton(SDL_JOYBUTTONDOWN, c.button);
    EXPECT_EQ(PollEvents(), 1);
    EXPECT_EQ(MasterVolume(), 40);
    EXPECT_EQ(switchRequested, 0);
    EXPECT_TRUE(sounds.empty());
    PushButton(SDL_JOYBUTTONUP, c.button);
    EXPECT_EQ(PollEvents(), 1);
    EXPECT_EQ(MasterVolume(), c.volumeAfterRelease);
    EXPECT_EQ(switchRequested, c.switchAfterRelease);
    EXPECT_EQ(sounds, c.soundsAfterRelease);
  }
}

struct KeyCase {
  SDLKey key;
  int goOnAfterPress;
  int volumeAfterRelease;
  int switchAfterRelease;
};

TEST_F(EventsTest, KeysTakeTheirButtonsPath) {
  const KeyCase cases[] = {
      {SDLK_ESCAPE, 0, 40, 0},  {SDLK_m, 1, 40, 1},       {SDLK_EQUALS, 1, 80, 0},
      {SDLK_PLUS, 1, 80, 0},    {SDLK_KP_PLUS, 1, 80, 0}, {SDLK_MINUS, 1, 0, 0},
      {SDLK_KP_MINUS, 1, 0, 0}, {SDLK_d, 1, 40, 0},       {SDLK_x, 1, 40, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.key));
    SetMasterVolume(40);
    switchRequested = 0;
    PushKey(SDL_KEYDOWN, c.key);
    EXPECT_EQ(PollEvents(), c.goOnAfterPress);
    EXPECT_EQ(MasterVolume(), 40);
    PushKey(SDL_KEYUP, c.key);
    EXPECT_EQ(PollEvents(), 1);
    EXPECT_EQ(MasterVolume(), c.volumeAfterRelease);
    EXPECT_EQ(switchRequested, c.switchAfterRelease);
  }
}

}  // namespace
