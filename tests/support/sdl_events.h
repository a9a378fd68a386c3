// SDL events as SDL delivers them, for the tests of the edge where they become the game's input.
#pragma once
#include <SDL.h>

inline SDL_Event JoyButtonEvent(Uint8 type, int which, int button) {
  SDL_Event e{};
  e.jbutton.type = type;
  e.jbutton.which = static_cast<Uint8>(which);
  e.jbutton.button = static_cast<Uint8>(button);
  e.jbutton.state = type == SDL_JOYBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

inline SDL_Event KeyEvent(Uint8 type, SDLKey key) {
  SDL_Event e{};
  e.key.type = type;
  e.key.keysym.sym = key;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  return e;
}
