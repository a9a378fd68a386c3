// Joysticks as the build's machine has them: the handheld's numbered buttons, or PC pads on a desktop.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "court/step.h"

// Device: joystick 0 is the handheld's 19 numbered buttons, read as they stand.
// Desktop: joysticks 0 and 1 are PC pads; a hat or the first stick moves, the
// first four buttons jump, and no pad button quits, switches mode or changes volume.
// Browser: joystick 0 is the page's on-screen buttons, numbered as the handheld's,
// and the page's first two game pads are PC pads as on the desktop, read through
// the pad source the page fills (UsePadSource).
enum class PadLayout { Device, Desktop, Browser };

// The layout of this build's machine, chosen by the build (app/pad_layout_*.cpp).
PadLayout BuildPadLayout();
// Until the game starts its pads (StartPads), buttons keep the handheld's numbering,
// which is what the game's button table, the trace tool's scripts and the tests speak.
PadLayout ActivePadLayout();
void UsePadLayout(PadLayout layout);

// What one joystick shows: its first hat, its first stick's x axis, and its
// buttons (bit n = button n held).
struct PadReading {
  Uint8 hat = SDL_HAT_CENTERED;
  Sint16 stickX = 0;
  uint32_t buttons = 0;
};

// The joystick-state seam: reads joystick `index` (0 or 1) through its handle,
// which may be null. The default reads SDL's joysticks; tests put in their own.
using PadSource = PadReading (*)(int index, SDL_Joystick* joystick);
void UsePadSource(PadSource source);  // null: SDL's joysticks

// The game's start-up, after SDL's: takes this build's layout; on a desktop also
// opens joystick 1 for player 2 (a missing pad is no failure). StopPads closes it.
void StartPads();
void StopPads();
// Back to a fresh process's: the Device layout, SDL's joysticks, no joystick 1.
void ResetPads();

// 1 while joystick 0's numbered button is held, in the Device and Browser layouts only.
int DeviceButtonHeld(SDL_Joystick* joystick, int button);

// Desktop and Browser layouts: pad 0's moves (PadMove bits) and, in TwoPlayer, pad 1's,
// for the tick's input; both 0 in the Device layout.
void ReadPads(SDL_Joystick* first, bool twoPlayer, uint8_t pads[2]);

// A PC pad's moves, the same on every machine: its hat, or its first stick pushed past
// half its travel, walks; any of its first four buttons jumps.
uint8_t PadMoves(const PadReading& reading);

// True for a joystick button event that the Desktop layout leaves alone.
bool PadButtonIgnored(const SDL_Event& event);
