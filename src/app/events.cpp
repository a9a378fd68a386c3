// The event poll at the head of every pass: quit, volume and mode-switch buttons.
#include "app/events.h"

#include "app/buttons.h"
#include "app/match.h"
#include "app/pad.h"
#include "present/sound.h"

namespace {

// Quitting acts on a press; volume and mode switch on a release.
Flow ButtonPressed(int button) { return button == Button::Quit ? Flow::Quit : Flow::GoOn; }

Flow ButtonReleased(int button) {
  switch (button) {
    case Button::VolumeUp:
      VolumeUp();
      PlayCue(Cue::VolumeKey);
      break;
    case Button::VolumeDown:
      VolumeDown();
      PlayCue(Cue::VolumeKey);
      break;
    case Button::ModeSwitch:
      // Heard at once on release; the tick that carries the switch out plays it
      // again from its start, with the new match.
      PlayCue(Cue::ModeButton);
      RequestModeSwitch();
      break;
    default:
      break;
  }
  return Flow::GoOn;
}

Flow KeyEvent(SDLKey key, bool pressed) {
  int buttons[2];
  const int count = ButtonsForKey(key, buttons);
  for (int i = 0; i < count; ++i) {
    const Flow flow = pressed ? ButtonPressed(buttons[i]) : ButtonReleased(buttons[i]);
    if (flow == Flow::Quit) return Flow::Quit;
  }
  return Flow::GoOn;
}

}  // namespace

Flow HandleEvent(const SDL_Event& event) {
  if (PadButtonIgnored(event)) return Flow::GoOn;
  switch (event.type) {
    case SDL_QUIT:
      return Flow::Quit;
    case SDL_JOYBUTTONDOWN:
      return ButtonPressed(event.jbutton.button);
    case SDL_JOYBUTTONUP:
      return ButtonReleased(event.jbutton.button);
    case SDL_KEYDOWN:
      return KeyEvent(event.key.keysym.sym, true);
    case SDL_KEYUP:
      return KeyEvent(event.key.keysym.sym, false);
    default:
      return Flow::GoOn;
  }
}

SDL_Event JoystickButtonEvent(int button, bool pressed) {
  SDL_Event event{};
  event.type = pressed ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
  event.jbutton.type = event.type;
  event.jbutton.which = 0;
  event.jbutton.button = static_cast<Uint8>(button);
  event.jbutton.state = pressed ? SDL_PRESSED : SDL_RELEASED;
  return event;
}

Flow PollEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event))
    if (HandleEvent(event) == Flow::Quit) return Flow::Quit;
  return Flow::GoOn;
}
