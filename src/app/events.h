// The event poll at the head of every pass: quit, volume and mode-switch buttons.
#pragma once
#include <SDL.h>

#include "app/flow.h"

Flow HandleEvent(const SDL_Event& event);
// A button of joystick 0 going down or up, as SDL delivers it (for replays and tests).
SDL_Event JoystickButtonEvent(int button, bool pressed);
// Reads SDL's queue until it is empty or a quit is seen (the rest stays queued).
Flow PollEvents();
