// The event poll: quit on a press, volume and mode switch on a release, SDL's events and
// keys turned into the game's inputs where they arrive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/buttons.h"
#include "app/events.h"
#include "app/match.h"
#include "support/headless_game.h"
#include "support/sdl_events.h"

namespace {

// Tests the event poll through its two sources, SDL's own queue and the inputs queued with
// QueueButton. PollEvents reads SDL's events first, then the game's inputs, and stops at a quit
// with the rest left for the next call. What came of it is seen in the master volume,
// switchRequested and the sounds; these carry over between steps, so the tables set back what they
// check before each row. Every test starts at volume 40, from which one step leads to 80 or 0.
class EventsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    SetMasterVolume(40);
  }
  // ASSERT_EQ returns from this helper only: a failed push fails the test, but the caller runs on.
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 0); }
  // Counts by taking the events off the queue, so they are gone afterwards.
  static int Queued() {
    int n = 0;
    SDL_Event e;
    while (SDL_PollEvent(&e)) ++n;
    return n;
  }
};

TEST_F(EventsTest, QuitStopsReadingTheQueue) {
  QueueButton(Button::Quit, true);
  QueueButton(Button::VolumeUp, false);
  EXPECT_EQ(PollEvents(), Flow::Quit);
  EXPECT_EQ(MasterVolume(), 40) << "the input after the quit must stay unread";
  EXPECT_TRUE(sounds.empty());
  EXPECT_EQ(PollEvents(), Flow::GoOn);
  EXPECT_EQ(MasterVolume(), 80) << "the next poll reads what the quit left";

  // SDL's queue is read first, and its quit leaves both SDL's events and the game's.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  Push(KeyEvent(SDL_KEYUP, SDLK_m));
  QueueButton(Button::ModeSwitch, false);
  EXPECT_EQ(PollEvents(), Flow::Quit);
  EXPECT_EQ(switchRequested, 0);
  // This takes the M release off SDL's queue, so the switch seen after the next poll comes from
  // the queued ModeSwitch alone.
  EXPECT_EQ(Queued(), 1);
  EXPECT_EQ(PollEvents(), Flow::GoOn);
  EXPECT_EQ(switchRequested, 1);
}

TEST_F(EventsTest, SdlEventsComeBeforeQueuedInputs) {
  QueueButton(Button::Quit, true);
  Push(KeyEvent(SDL_KEYUP, SDLK_EQUALS));
  EXPECT_EQ(PollEvents(), Flow::Quit);
  // The quit was queued first, yet the volume has moved: had the game's inputs been read first,
  // the poll would have stopped at 40.
  EXPECT_EQ(MasterVolume(), 80);
}

TEST_F(EventsTest, ReleasingQuitDoesNothing) {
  EXPECT_EQ(HandleInput(ButtonInput(Button::Quit, false)), Flow::GoOn);
  QueueButton(Button::Quit, false);
  EXPECT_EQ(PollEvents(), Flow::GoOn);
}

// What a button has done once it is let go; the press before it must change nothing.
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
    // Without this the VolumeDown row would start from the 80 that the VolumeUp row left.
    SetMasterVolume(40);
    switchRequested = 0;
    sounds.clear();
    EXPECT_EQ(HandleInput(ButtonInput(c.button, true)), Flow::GoOn);
    EXPECT_EQ(MasterVolume(), 40);
    EXPECT_EQ(switchRequested, 0);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(HandleInput(ButtonInput(c.button, false)), Flow::GoOn);
    EXPECT_EQ(MasterVolume(), c.volumeAfterRelease);
    EXPECT_EQ(switchRequested, c.switchAfterRelease);
    EXPECT_EQ(sounds, c.soundsAfterRelease);
  }
}

// The edge itself: what each SDL event becomes.
TEST_F(EventsTest, SdlEventsBecomeTheGamesInputs) {
  SDL_Event quit{}, motion{};
  quit.type = SDL_QUIT;
  motion.type = SDL_MOUSEMOTION;
  // W gives two inputs because player one's jump is a different button in each mode; mouse motion
  // and F1 give none.
  struct Case {
    SDL_Event event;
    std::vector<GameInput> inputs;
  } cases[] = {
      {quit, {{GameInputKind::Quit, 0}}},
      {motion, {}},
      {JoyButtonEvent(SDL_JOYBUTTONDOWN, 0, Button::Quit), {ButtonInput(Button::Quit, true)}},
      {JoyButtonEvent(SDL_JOYBUTTONUP, 0, Button::ModeSwitch), {ButtonInput(Button::ModeSwitch, false)}},
      {JoyButtonEvent(SDL_JOYBUTTONDOWN, 0, 0), {ButtonInput(0, true)}},
      {JoyButtonEvent(SDL_JOYBUTTONUP, 0, 18), {ButtonInput(18, false)}},
      {KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE), {ButtonInput(Button::Quit, true)}},
      {KeyEvent(SDL_KEYUP, SDLK_m), {ButtonInput(Button::ModeSwitch, false)}},
      {KeyEvent(SDL_KEYDOWN, SDLK_w),
       {ButtonInput(Button::P1JumpVsCpu, true), ButtonInput(Button::P1JumpTwoPlayer, true)}},
      {KeyEvent(SDL_KEYDOWN, SDLK_F1), {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("case " + std::to_string(n++));
    GameInput got[2];
    const int count = InputsForEvent(c.event, got);
    // An ASSERT, since the loop below uses count to index c.inputs.
    ASSERT_EQ(count, static_cast<int>(c.inputs.size()));
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(got[i].kind, c.inputs[i].kind);
      EXPECT_EQ(got[i].button, c.inputs[i].button);
    }
  }
}

struct KeyCase {
  SDLKey key;
  Flow afterPress;
  int volumeAfterRelease;
  int switchAfterRelease;
};

TEST_F(EventsTest, KeysTakeTheirButtonsPath) {
  // Three plus keys and two minus keys share the volume buttons' steps; D and X leave both volume
  // and mode alone.
  const KeyCase cases[] = {
      {SDLK_ESCAPE, Flow::Quit, 40, 0},  {SDLK_m, Flow::GoOn, 40, 1},       {SDLK_EQUALS, Flow::GoOn, 80, 0},
      {SDLK_PLUS, Flow::GoOn, 80, 0},    {SDLK_KP_PLUS, Flow::GoOn, 80, 0}, {SDLK_MINUS, Flow::GoOn, 0, 0},
      {SDLK_KP_MINUS, Flow::GoOn, 0, 0}, {SDLK_d, Flow::GoOn, 40, 0},       {SDLK_x, Flow::GoOn, 40, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.key));
    SetMasterVolume(40);
    switchRequested = 0;
    Push(KeyEvent(SDL_KEYDOWN, c.key));
    EXPECT_EQ(PollEvents(), c.afterPress);
    EXPECT_EQ(MasterVolume(), 40);
    // Pushed only after the press has been polled, so that each half is checked by itself: Escape
    // quits on the press and does nothing on the release.
    Push(KeyEvent(SDL_KEYUP, c.key));
    EXPECT_EQ(PollEvents(), Flow::GoOn);
    EXPECT_EQ(MasterVolume(), c.volumeAfterRelease);
    EXPECT_EQ(switchRequested, c.switchAfterRelease);
  }
}

}  // namespace
