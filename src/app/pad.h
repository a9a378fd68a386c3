// Joysticks as the build's machine has them: the handheld's numbered buttons, or PC pads on a desktop.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "step/step.h"

// Device: joystick 0 is the handheld's 19 numbered buttons, read as they stand.
// Desktop: joysticks 0 and 1 are PC pads; a hat or the first stick moves, the
// first four buttons jump, and no pad button quits, switches mode or changes volume.
enum class PadLayout { Device, Desktop };

// The layout of this build's machine: Device on the handheld build, Desktop elsewhere.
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

// 1 while joystick 0's numbered button is held, in the Device layout only.
int DeviceButtonHeld(SDL_Joystick* joystick, int button);

// Desktop layout: pad 0's moves (PadMove bits) and, in TwoPlayer, pad 1's, for the
// tick's input; both 0 in the Device layout.
void ReadPads(SDL_Joystick* first, bool twoPlayer, uint8_t pads[2]);

// True for a joystick button event that the Desktop layout leaves alone.
bool PadButtonIgnored(const SDL_Event& event);
