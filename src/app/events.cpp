// The event poll at the head of every pass: quit, volume and mode-switch buttons.
#include "app/events.h"

#include "app/buttons.h"
#include "app/match.h"
#include "app/pad.h"
#include "present/sound.h"

namespace {

// Quitting acts on a press; volume and mode switch on a release.
int ButtonPressed(int button) { return button == Button::Quit ? 0 : 1; }

int ButtonReleased(int button) {
  switch (button) {
    case Button::VolumeUp:
      VolumeUp();
      break;
    case Button::VolumeDown:
      VolumeDown();
      break;
    case Button::ModeSwitch:
      PlaySound(ModeSwitch);
      RequestModeSwitch();
      break;
    default:
      break;
  }
  return 1;
}

int KeyEvent(SDLKey key, bool pressed) {
  int buttons[2];
  const int count = ButtonsForKey(key, buttons);
  for (int i = 0; i < count; ++i) {
    const int goOn = pressed ? ButtonPressed(buttons[i]) : ButtonReleased(buttons[i]);
    if (!goOn) return 0;
  }
  return 1;
}

}  // namespace

int HandleEvent(const SDL_Event& event) {
  if (PadButtonIgnored(event)) return 1;
  switch (event.type) {
    case SDL_QUIT:
      return 0;
    case SDL_JOYBUTTONDOWN:
      return ButtonPressed(event.jbutton.button);
    case SDL_JOYBUTTONUP:
      return ButtonReleased(event.jbutton.button);
    case SDL_KEYDOWN:
      return KeyEvent(event.key.keysym.sym, true);
    case SDL_KEYUP:
      return KeyEvent(event.key.keysym.sym, false);
    default:
      return 1;
  }
}

int PollEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event))
    if (!HandleEvent(event)) return 0;
  return 1;
}
