// The device's 19 joystick buttons, and the keyboard standing in for them.
#pragma once
#include <SDL.h>
#include <cstdint>

constexpr int ButtonCount = 19;

namespace Button {
constexpr int P1Left = 2;
constexpr int P1Right = 6;
constexpr int Quit = 8;
constexpr int ModeSwitch = 9;
constexpr int P1JumpTwoPlayer = 10;
constexpr int P2Jump = 11;
constexpr int P2Left = 12;
constexpr int P2Right = 13;
constexpr int P1JumpVsCpu = 15;
constexpr int VolumeUp = 16;
constexpr int VolumeDown = 17;
}  // namespace Button

// 1 while the button, or a key standing in for it, is held; 0 otherwise.
int ButtonHeld(SDL_Joystick* joystick, int button);

// Buttons a key stands in for, written to out; returns how many (0..2).
int ButtonsForKey(SDLKey key, int out[2]);

// Replaces the joystick and keyboard with a fixed set of held buttons
// (ButtonCount flags), as a scripted run does; null restores the devices.
void UseScriptedButtons(const uint8_t* held);
