// The event queue, the (empty) keyboard and joystick 0: the handheld's buttons from an input driver.
#include <string.h>

#include "internal.h"

using namespace sdlbackend;

// Turns an input driver's button bits into joystick events held in a fixed ring queue.
// SDL_PollEvent first has SDL_JoystickUpdate read the driver and push an event for each changed
// button, then hands out the oldest entry. The driver is chosen on first need by SDL_NumJoysticks
// or SDL_JoystickOpen, and it is not read until the pad is open. QuitInput resets all of this so
// the next use starts afresh.
struct _SDL_Joystick {
  int index;
};

namespace {

constexpr int QueueSize = 128;
SDL_Event queue[QueueSize];
int head = 0, count = 0;
Uint8 keys[SDLK_LAST];

const InputDriver* input = nullptr;
bool inputTried = false;
_SDL_Joystick pad = {0};
bool padOpen = false;
Uint32 buttonState = 0;

const InputDriver* Input() {
  // Records the attempt, not its success, so an absent or failed driver is not tried again until
  // QuitInput.
  if (!inputTried) {
    inputTried = true;
    input = ChooseInputDriver();
    if (input && input->open && !input->open()) input = nullptr;
  }
  return input;
}

bool Push(const SDL_Event& e) {
  // A full queue refuses the new event and keeps the old ones. Otherwise the slot wraps: head 126
  // with count 3 gives 129 % 128 = 1.
  if (count == QueueSize) return false;
  queue[(head + count) % QueueSize] = e;
  ++count;
  return true;
}

}  // namespace

namespace sdlbackend {

void QuitInput() {
  if (input && input->close) input->close();
  input = nullptr;
  inputTried = false;
  padOpen = false;
  buttonState = 0;
  head = count = 0;
}

}  // namespace sdlbackend

extern "C" void SDL_JoystickUpdate(void) {
  if (!padOpen || !input) return;
  const Uint32 now = input->read();
  // Only differing bits stay set: 0101 before and 0110 now give 0011, a release of button 0 and a
  // press of button 1.
  const Uint32 changed = now ^ buttonState;
  buttonState = now;
  for (int b = 0; b < input->buttons; ++b) {
    if (!(changed & (1u << b))) continue;
    SDL_Event e;
    memset(&e, 0, sizeof e);
    const bool down = (now & (1u << b)) != 0;
    e.type = static_cast<Uint8>(down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP);
    e.jbutton.which = 0;
    e.jbutton.button = static_cast<Uint8>(b);
    e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    Push(e);
  }
}

extern "C" void SDL_PumpEvents(void) { SDL_JoystickUpdate(); }

extern "C" int SDL_PollEvent(SDL_Event* event) {
  SDL_PumpEvents();
  if (!count) return 0;
  // A null event only asks whether something is waiting, so the entry stays queued.
  if (event) {
    *event = queue[head];
    head = (head + 1) % QueueSize;
    --count;
  }
  return 1;
}

extern "C" int SDL_PushEvent(SDL_Event* event) { return Push(*event) ? 0 : -1; }

extern "C" Uint8* SDL_GetKeyState(int* numkeys) {
  if (numkeys) *numkeys = SDLK_LAST;
  return keys;
}

extern "C" int SDL_NumJoysticks(void) { return Input() ? 1 : 0; }

extern "C" SDL_Joystick* SDL_JoystickOpen(int device_index) {
  if (device_index != 0 || !Input()) {
    SDL_SetError("Invalid joystick device index");
    return nullptr;
  }
  if (!padOpen) {
    padOpen = true;
    // Like the handheld's own port: buttons held at opening arrive as presses.
    buttonState = 0;
  }
  return &pad;
}

extern "C" void SDL_JoystickClose(SDL_Joystick* joystick) {
  if (joystick == &pad) padOpen = false;
}

extern "C" int SDL_JoystickNumAxes(SDL_Joystick*) { return 0; }
extern "C" int SDL_JoystickNumHats(SDL_Joystick*) { return 0; }

extern "C" int SDL_JoystickNumButtons(SDL_Joystick* joystick) { return joystick == &pad && input ? input->buttons : 0; }

extern "C" Sint16 SDL_JoystickGetAxis(SDL_Joystick*, int) { return 0; }
extern "C" Uint8 SDL_JoystickGetHat(SDL_Joystick*, int) { return SDL_HAT_CENTERED; }

extern "C" Uint8 SDL_JoystickGetButton(SDL_Joystick* joystick, int button) {
  if (joystick != &pad || !input || button < 0 || button >= input->buttons) return 0;
  // Reports the state at the last update rather than reading the driver again.
  return (buttonState >> button) & 1u;
}
