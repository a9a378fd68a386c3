// The event poll: quit on a press, volume and mode switch on a release, keys as buttons.
#include <gtest/gtest.h>

#include "app/buttons.h"
#include "app/events.h"
#include "app/match.h"
#include "support/headless_game.h"

namespace {

class EventsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    SetMasterVolume(40);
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
  PushButton(Button::Quit, true);
  PushButton(Button::VolumeUp, false);
  EXPECT_EQ(PollEvents(), Flow::Quit);
  EXPECT_EQ(MasterVolume(), 40) << "the event after the quit must stay unread";
  EXPECT_EQ(Queued(), 1);
  EXPECT_TRUE(sounds.empty());

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 0);
  PushButton(Button::ModeSwitch, false);
  EXPECT_EQ(PollEvents(), Flow::Quit);
  EXPECT_EQ(switchRequested, 0);
  EXPECT_EQ(Queued(), 1);
}

TEST_F(EventsTest, ReleasingQuitDoesNothing) {
  PushButton(Button::Quit, false);
  EXPECT_EQ(PollEvents(), Flow::GoOn);
}

struct ButtonCase {
  int button;
  int volumeAfterRelease;
  int switchAfterRelease;
  std::vector<SoundId> soundsAfterRelease;
};

TEST_F(EventsTest, ModeAndVolumeButtonsActOnReleaseOnly) {
  const ButtonCase cases[] = {
      {Button::ModeSwitch, 40, 1, {SoundId::ModeSwitch}},
      {Button::VolumeUp, 80, 0, {}},
      {Button::VolumeDown, 0, 0, {}},
      {3, 40, 0, {}},  // a direction: no event action
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE("button " + std::to_string(c.button));
    SetMasterVolume(40);
    switchRequested = 0;
    sounds.clear();
    PushButton(c.button, true);
    EXPECT_EQ(PollEvents(), Flow::GoOn);
    EXPECT_EQ(MasterVolume(), 40);
    EXPECT_EQ(switchRequested, 0);
    EXPECT_TRUE(sounds.empty());
    PushButton(c.button, false);
    EXPECT_EQ(PollEvents(), Flow::GoOn);
    EXPECT_EQ(MasterVolume(), c.volumeAfterRelease);
    EXPECT_EQ(switchRequested, c.switchAfterRelease);
    EXPECT_EQ(sounds, c.soundsAfterRelease);
  }
}

struct KeyCase {
  SDLKey key;
  Flow afterPress;
  int volumeAfterRelease;
  int switchAfterRelease;
};

TEST_F(EventsTest, KeysTakeTheirButtonsPath) {
  const KeyCase cases[] = {
      {SDLK_ESCAPE, Flow::Quit, 40, 0},  {SDLK_m, Flow::GoOn, 40, 1},       {SDLK_EQUALS, Flow::GoOn, 80, 0},
      {SDLK_PLUS, Flow::GoOn, 80, 0},    {SDLK_KP_PLUS, Flow::GoOn, 80, 0}, {SDLK_MINUS, Flow::GoOn, 0, 0},
      {SDLK_KP_MINUS, Flow::GoOn, 0, 0}, {SDLK_d, Flow::GoOn, 40, 0},       {SDLK_x, Flow::GoOn, 40, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.key));
    SetMasterVolume(40);
    switchRequested = 0;
    PushKey(SDL_KEYDOWN, c.key);
    EXPECT_EQ(PollEvents(), c.afterPress);
    EXPECT_EQ(MasterVolume(), 40);
    PushKey(SDL_KEYUP, c.key);
    EXPECT_EQ(PollEvents(), Flow::GoOn);
    EXPECT_EQ(MasterVolume(), c.volumeAfterRelease);
    EXPECT_EQ(switchRequested, c.switchAfterRelease);
  }
}

}  // namespace
