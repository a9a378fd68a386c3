// The event poll at the head of every pass: quit, volume and mode-switch buttons.
#include "app/events.h"

#include <deque>

#include "app/buttons.h"
#include "app/match.h"
#include "app/pad.h"
#include "present/sound.h"
#include "present/video_mode.h"

namespace {

std::deque<GameInput> queued;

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

#ifdef PARVONA_DESKTOP_WINDOW
// The window's own keys: F11 or Alt+Enter for full screen, F10 for the window's size, and
// Escape, which in full screen first leaves it (should that fail, it quits as ever).
bool WindowKey(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
  const SDLKey key = event.key.keysym.sym;
  const bool down = event.type == SDL_KEYDOWN;
  if (key == SDLK_F11 || (key == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT))) {
    if (down) ToggleFullScreen();
    return true;
  }
  if (key == SDLK_F10) {
    if (down) StepWindowScale();
    return true;
  }
  return key == SDLK_ESCAPE && down && CurrentDisplay().fullScreen && ToggleFullScreen();
}
#else
// The handheld's screen and the browser's canvas have no window keys.
bool WindowKey(const SDL_Event&) { return false; }
#endif

}  // namespace

Flow HandleInput(const GameInput& input) {
  switch (input.kind) {
    case GameInputKind::Quit:
      return Flow::Quit;
    case GameInputKind::ButtonDown:
      return ButtonPressed(input.button);
    case GameInputKind::ButtonUp:
      return ButtonReleased(input.button);
  }
  return Flow::GoOn;
}

void QueueInput(const GameInput& input) { queued.push_back(input); }

void ClearQueuedInput() { queued.clear(); }

int InputsForEvent(const SDL_Event& event, GameInput inputs[2]) {
  if (PadButtonIgnored(event) || WindowKey(event)) return 0;
  switch (event.type) {
    case SDL_QUIT:
      inputs[0] = {GameInputKind::Quit, 0};
      return 1;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      inputs[0] = ButtonInput(event.jbutton.button, event.type == SDL_JOYBUTTONDOWN);
      return 1;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int buttons[2];
      const int count = ButtonsForKey(event.key.keysym.sym, buttons);
      for (int i = 0; i < count; ++i) inputs[i] = ButtonInput(buttons[i], event.type == SDL_KEYDOWN);
      return count;
    }
    default:
      return 0;
  }
}

Flow HandleEvent(const SDL_Event& event) {
  GameInput inputs[2];
  const int count = InputsForEvent(event, inputs);
  for (int i = 0; i < count; ++i)
    if (HandleInput(inputs[i]) == Flow::Quit) return Flow::Quit;
  return Flow::GoOn;
}

Flow PollEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event))
    if (HandleEvent(event) == Flow::Quit) return Flow::Quit;
  while (!queued.empty()) {
    const GameInput input = queued.front();
    queued.pop_front();
    if (HandleInput(input) == Flow::Quit) return Flow::Quit;
  }
  return Flow::GoOn;
}
