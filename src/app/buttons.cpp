// The device's 19 joystick buttons, and the keyboard standing in for them.
#include "app/buttons.h"

#include "app/pad.h"

namespace {

// Answers which buttons are held and which ones a key stands for, both from one key table. While
// this pointer is set, ButtonHeld reads its flags alone; otherwise it tries the device first, then
// the keyboard.
const uint8_t* scripted = nullptr;

struct KeyButton {
  SDLKey key;
  int button;
};

// Away from the handheld, keys act exactly as the buttons they stand for.
constexpr KeyButton keyButtons[] = {
    {SDLK_ESCAPE, Button::Quit},         {SDLK_m, Button::ModeSwitch},      {SDLK_PLUS, Button::VolumeUp},
    {SDLK_EQUALS, Button::VolumeUp},     {SDLK_KP_PLUS, Button::VolumeUp},  {SDLK_MINUS, Button::VolumeDown},
    {SDLK_KP_MINUS, Button::VolumeDown}, {SDLK_a, Button::P1Left},          {SDLK_d, Button::P1Right},
    {SDLK_w, Button::P1JumpVsCpu},       {SDLK_w, Button::P1JumpTwoPlayer}, {SDLK_LEFT, Button::P2Left},
    {SDLK_RIGHT, Button::P2Right},       {SDLK_UP, Button::P2Jump},
};

}  // namespace

// Matches come in table order and stop at two, the size of out: W gives P1JumpVsCpu, then
// P1JumpTwoPlayer.
int ButtonsForKey(SDLKey key, int out[2]) {
  int found = 0;
  for (const KeyButton& kb : keyButtons)
    if (kb.key == key && found < 2) out[found++] = kb.button;
  return found;
}

int ButtonHeld(SDL_Joystick* joystick, int button) {
  if (button < 0 || button >= ButtonCount) return 0;
  if (scripted) return scripted[button] ? 1 : 0;
  if (DeviceButtonHeld(joystick, button)) return 1;
  int numKeys = 0;
  const Uint8* keys = SDL_GetKeyState(&numKeys);
  if (!keys) return 0;
  for (const KeyButton& kb : keyButtons)
    if (kb.button == button && kb.key < numKeys && keys[kb.key]) return 1;
  return 0;
}

// Only the pointer is kept, so the array must outlive its use, and later changes to it are seen.
void UseScriptedButtons(const uint8_t* held) { scripted = held; }
