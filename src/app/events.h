// The event poll at the head of every pass: quit, volume and mode-switch buttons.
#pragma once
#include <SDL.h>

#include "app/flow.h"

// What the game hears between ticks, whatever brought it: SDL's events are turned into
// these where they arrive (HandleEvent); the trace tool and the browser's page speak
// them directly.
enum class GameInputKind { Quit, ButtonDown, ButtonUp };
struct GameInput {
  GameInputKind kind;
  int button;  // the handheld's numbering (app/buttons.h); ButtonDown and ButtonUp only
};

inline GameInput ButtonInput(int button, bool pressed) {
  return {pressed ? GameInputKind::ButtonDown : GameInputKind::ButtonUp, button};
}

// The game's answer to one input: quit on a press of the quit button or a Quit,
// volume and mode switch on a release.
Flow HandleInput(const GameInput& input);
// Keeps an input for the next pass's poll, after SDL's own events (for a caller
// outside the pass, such as the page). ClearQueuedInput forgets them all.
void QueueInput(const GameInput& input);
void ClearQueuedInput();

// An SDL event as the game's inputs, written to `inputs` (at most two: a key may stand for
// two buttons); returns how many. Joystick buttons (unless the pads' layout leaves them
// alone), the keys standing in for buttons, and SDL's quit; anything else gives none.
// The desktop window's own keys (full screen, the window's size, Escape while full screen)
// are acted on here and give none, so every program on the game's events has them.
int InputsForEvent(const SDL_Event& event, GameInput inputs[2]);
// An SDL event as the game's input, acted on (HandleInput).
Flow HandleEvent(const SDL_Event& event);
// Reads SDL's queue, then the queued inputs, until both are empty or a quit is seen
// (the rest stays queued).
Flow PollEvents();
