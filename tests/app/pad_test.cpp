// Pads: PC pads on a desktop (hat or stick moves, four buttons jump, no button
// quits, switches or changes volume), the handheld's numbering kept as it stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/context.h"
#include "app/controls.h"
#include "app/events.h"
#include "app/mainloop.h"
#include "app/match.h"
#include "app/pacer.h"
#include "app/pad.h"
#include "court/ball.h"
#include "court/player.h"
#include "support/headless_game.h"
#include "support/sdl_events.h"

namespace {

// What the fake pads show; indexed by joystick number.
PadReading shown[2];
PadReading FakePads(int index, SDL_Joystick*) { return shown[index]; }

PadReading Hat(Uint8 hat) {
  PadReading r;
  r.hat = hat;
  return r;
}
PadReading Stick(int x) {
  PadReading r;
  r.stickX = static_cast<Sint16>(x);
  return r;
}
PadReading Buttons(uint32_t mask) {
  PadReading r;
  r.buttons = mask;
  return r;
}

class PadTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    shown[0] = shown[1] = PadReading{};
    UsePadSource(FakePads);
    SetMasterVolume(40);
  }
};

struct ControlCase {
  PadLayout layout;
  GameMode mode;
  PadReading pad0, pad1;
  uint8_t slots[6];
};

TEST_F(PadTest, ReadControlsTakesEachLayoutsMeaning) {
  // Ball far from player 2, who stands at home: the CPU leaves slots 3 to 5 at 0.
  ctx.match = FirstMatchState();
  ctx.match.ball.x = 100.0f;
  ctx.match.ball.y = 280.0f;
  ctx.match.player2.x = 480;
  const PadLayout D = PadLayout::Desktop, H = PadLayout::Device, B = PadLayout::Browser;
  const GameMode VsCpu = GameMode::VsCpu, TwoPlayer = GameMode::TwoPlayer;
  const PadReading none;
  const ControlCase cases[] = {
      // A PC pad: hat (diagonals too) or stick past half its travel moves player 1 ...
      {D, VsCpu, Hat(SDL_HAT_LEFT), none, {1, 0, 0, 0, 0, 0}},
      {D, VsCpu, Hat(SDL_HAT_LEFTUP), none, {1, 0, 0, 0, 0, 0}},
      {D, VsCpu, Hat(SDL_HAT_RIGHTDOWN), none, {0, 1, 0, 0, 0, 0}},
      {D, VsCpu, Hat(SDL_HAT_UP), none, {0, 0, 0, 0, 0, 0}},
      {D, VsCpu, Stick(-16384), none, {1, 0, 0, 0, 0, 0}},
      {D, VsCpu, Stick(-16383), none, {0, 0, 0, 0, 0, 0}},
      {D, VsCpu, Stick(16383), none, {0, 0, 0, 0, 0, 0}},
      {D, VsCpu, Stick(16384), none, {0, 1, 0, 0, 0, 0}},
      {D, VsCpu, Stick(-32768), none, {1, 0, 0, 0, 0, 0}},
      {D, VsCpu, Stick(32767), none, {0, 1, 0, 0, 0, 0}},
      // ... any of its first four buttons jumps, in both modes; no other button does anything.
      {D, VsCpu, Buttons(1u << 0), none, {0, 0, 1, 0, 0, 0}},
      {D, VsCpu, Buttons(1u << 2), none, {0, 0, 1, 0, 0, 0}},
      {D, TwoPlayer, Buttons(1u << 3), none, {0, 0, 1, 0, 0, 0}},
      {D, VsCpu, Buttons(1u << 4), none, {0, 0, 0, 0, 0, 0}},
      {D, VsCpu, Buttons(1u << 6 | 1u << 15), none, {0, 0, 0, 0, 0, 0}},
      {D, TwoPlayer, Buttons(1u << 10 | 1u << 11 | 1u << 12 | 1u << 13), none, {0, 0, 0, 0, 0, 0}},
      // Joystick 1 drives player 2 in TwoPlayer only; the CPU keeps it in VsCpu.
      {D, TwoPlayer, none, Hat(SDL_HAT_LEFT), {0, 0, 0, 1, 0, 0}},
      {D, TwoPlayer, none, Stick(20000), {0, 0, 0, 0, 1, 0}},
      {D, TwoPlayer, none, Buttons(1u << 1), {0, 0, 0, 0, 0, 1}},
      {D, TwoPlayer, Hat(SDL_HAT_RIGHT), Buttons(1u << 0), {0, 1, 0, 0, 0, 1}},
      {D, VsCpu, none, Hat(SDL_HAT_RIGHT), {0, 0, 0, 0, 0, 0}},
      {D, VsCpu, none, Buttons(0xf), {0, 0, 0, 0, 0, 0}},
      // The handheld: its numbered buttons exactly, no hat or stick, no joystick 1.
      {H, VsCpu, Buttons(1u << 2), none, {1, 0, 0, 0, 0, 0}},
      {H, VsCpu, Buttons(1u << 6), none, {0, 1, 0, 0, 0, 0}},
      {H, VsCpu, Buttons(1u << 15), none, {0, 0, 1, 0, 0, 0}},
      {H, VsCpu, Buttons(1u << 0 | 1u << 10), none, {0, 0, 0, 0, 0, 0}},
      {H, TwoPlayer, Buttons(1u << 10), none, {0, 0, 1, 0, 0, 0}},
      {H, TwoPlayer, Buttons(1u << 12), none, {0, 0, 0, 1, 0, 0}},
      {H, TwoPlayer, Buttons(1u << 13), none, {0, 0, 0, 0, 1, 0}},
      {H, TwoPlayer, Buttons(1u << 11), none, {0, 0, 0, 0, 0, 1}},
      {H, TwoPlayer, Buttons(1u << 15), none, {0, 0, 0, 0, 0, 0}},
      {H, VsCpu, Hat(SDL_HAT_LEFT), none, {0, 0, 0, 0, 0, 0}},
      {H, VsCpu, Stick(-32768), none, {0, 0, 0, 0, 0, 0}},
      {H, TwoPlayer, none, Buttons(1u << 12), {0, 0, 0, 0, 0, 0}},
      // The browser: the page's pads as PC pads, button 2 a jump as on the desktop (not the
      // handheld's button 2, which walks left: the numbered buttons are the page's own).
      {B, VsCpu, Buttons(1u << 2), none, {0, 0, 1, 0, 0, 0}},
      {B, VsCpu, Buttons(1u << 6 | 1u << 15), none, {0, 0, 0, 0, 0, 0}},
      {B, VsCpu, Stick(-16384), none, {1, 0, 0, 0, 0, 0}},
      {B, TwoPlayer, none, Hat(SDL_HAT_LEFT), {0, 0, 0, 1, 0, 0}},
      {B, VsCpu, none, Buttons(1u << 0), {0, 0, 0, 0, 0, 0}},
  };
  int n = 0;
  for (const ControlCase& c : cases) {
    SCOPED_TRACE("case " + std::to_string(n++));
    UsePadLayout(c.layout);
    ctx.match.mode = c.mode;
    shown[0] = c.pad0;
    shown[1] = c.pad1;
    TickInput gathered;
    GatherTickInput(ctx, gathered);
    InputFrame input{};
    ReadControls(ctx.match, gathered, input);
    for (int s = 0; s < 6; ++s) EXPECT_EQ(input.slot[s], c.slots[s]) << "slot " << s;
  }
}

struct EventCase {
  PadLayout layout;
  SDL_Event event;
  Flow flow;
  int volume;
  int switched;
  std::vector<SoundId> sounds;
};

SDL_Event HatMotion(int which, Uint8 value) {
  SDL_Event e{};
  e.jhat.type = SDL_JOYHATMOTION;
  e.jhat.which = static_cast<Uint8>(which);
  e.jhat.value = value;
  return e;
}
SDL_Event AxisMotion(int which, int axis, int value) {
  SDL_Event e{};
  e.jaxis.type = SDL_JOYAXISMOTION;
  e.jaxis.which = static_cast<Uint8>(which);
  e.jaxis.axis = static_cast<Uint8>(axis);
  e.jaxis.value = static_cast<Sint16>(value);
  return e;
}

TEST_F(PadTest, OnADesktopNoPadButtonQuitsSwitchesOrChangesVolume) {
  std::vector<EventCase> cases;
  const PadLayout D = PadLayout::Desktop, H = PadLayout::Device;
  const Flow on = Flow::GoOn, quit = Flow::Quit;
  const SoundId blip = SoundId::ModeSwitch;
  for (int which : {0, 1})
    for (int b = 0; b < 19; ++b) {
      cases.push_back({D, JoyButtonEvent(SDL_JOYBUTTONDOWN, which, b), on, 40, 0, {}});
      cases.push_back({D, JoyButtonEvent(SDL_JOYBUTTONUP, which, b), on, 40, 0, {}});
    }
  for (const SDL_Event& e : {HatMotion(0, SDL_HAT_LEFT), HatMotion(1, SDL_HAT_CENTERED), AxisMotion(0, 0, -32768),
                             AxisMotion(1, 1, 32767)}) {
    cases.push_back({D, e, on, 40, 0, {}});
    cases.push_back({H, e, on, 40, 0, {}});
  }
  // The keyboard keeps every action.
  cases.push_back({D, KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE), quit, 40, 0, {}});
  cases.push_back({D, KeyEvent(SDL_KEYUP, SDLK_m), on, 40, 1, {blip}});
  cases.push_back({D, KeyEvent(SDL_KEYUP, SDLK_EQUALS), on, 80, 0, {}});
  cases.push_back({D, KeyEvent(SDL_KEYUP, SDLK_MINUS), on, 0, 0, {}});
  // The handheld's buttons act as numbered, whichever joystick the event names.
  for (int which : {0, 1}) {
    cases.push_back({H, JoyButtonEvent(SDL_JOYBUTTONDOWN, which, 8), quit, 40, 0, {}});
    cases.push_back({H, JoyButtonEvent(SDL_JOYBUTTONUP, which, 9), on, 40, 1, {blip}});
    cases.push_back({H, JoyButtonEvent(SDL_JOYBUTTONUP, which, 16), on, 80, 0, {}});
    cases.push_back({H, JoyButtonEvent(SDL_JOYBUTTONUP, which, 17), on, 0, 0, {}});
    cases.push_back({H, JoyButtonEvent(SDL_JOYBUTTONDOWN, which, 0), on, 40, 0, {}});
  }
  int n = 0;
  for (EventCase& c : cases) {
    SCOPED_TRACE("case " + std::to_string(n++) + ", event type " + std::to_string(c.event.type));
    UsePadLayout(c.layout);
    SetMasterVolume(40);
    switchRequested = 0;
    sounds.clear();
    ASSERT_EQ(SDL_PushEvent(&c.event), 0);
    EXPECT_EQ(PollEvents(), c.flow);
    EXPECT_EQ(MasterVolume(), c.volume);
    EXPECT_EQ(switchRequested, c.switched);
    EXPECT_EQ(sounds, c.sounds);
  }
}

uint32_t fakeNow = 0;

// Whole passes on a desktop: the pads' button events reach the game, the pads
// move both players, and the match goes on untouched by the buttons.
TEST_F(PadTest, PassesOnADesktopMoveThePlayersAndIgnoreThePadButtons) {
  StartMatch();
  fakeNow = 0;
  const PacerClock saved = SetPacerClock({[] { return fakeNow; }, [](uint32_t ms) { fakeNow += ms; }});
  UsePadLayout(PadLayout::Desktop);
  ctx.match.mode = GameMode::TwoPlayer;
  shown[0] = Hat(SDL_HAT_LEFT);
  shown[1] = Stick(32767);
  const int x1 = ctx.match.player1.x, x2 = ctx.match.player2.x;
  for (int which : {0, 1}) {
    for (int b : {8, 9, 16, 17}) {
      SDL_Event down = JoyButtonEvent(SDL_JOYBUTTONDOWN, which, b), up = JoyButtonEvent(SDL_JOYBUTTONUP, which, b);
      ASSERT_EQ(SDL_PushEvent(&down), 0);
      ASSERT_EQ(SDL_PushEvent(&up), 0);
    }
  }
  fakeNow = static_cast<uint32_t>(framePacer.gameTime + 10 * 20);
  PassDriver game;
  EXPECT_EQ(RunPass(ctx, game), Flow::GoOn);
  EXPECT_LT(ctx.match.player1.x, x1) << "pad 0's hat walks player 1 left";
  EXPECT_GT(ctx.match.player2.x, x2) << "pad 1's stick walks player 2 right";
  EXPECT_EQ(ctx.match.mode, GameMode::TwoPlayer);
  EXPECT_EQ(switchRequested, 0);
  EXPECT_EQ(MasterVolume(), 40);
  EXPECT_TRUE(sounds.empty());
  SetPacerClock(saved);
}

}  // namespace
