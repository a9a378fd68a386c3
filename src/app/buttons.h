// The device's 19 joystick buttons, and the keyboard standing in for them.
#pragma once
#include <SDL.h>
#include <cstdint>

#include "court/button_numbers.h"

// 1 while the button, or a key standing in for it, is held; 0 otherwise.
int ButtonHeld(SDL_Joystick* joystick, int button);

// Buttons a key stands in for, written to out; returns how many (0..2).
int ButtonsForKey(SDLKey key, int out[2]);

// Replaces the joystick and keyboard with a fixed set of held buttons
// (ButtonCount flags), as a scripted run does; null restores the devices.
void UseScriptedButtons(const uint8_t* held);
