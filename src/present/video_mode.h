// The game's screen: 640x480 in 16 bits, double-buffered.
#pragma once
#include <SDL.h>

// Sets the game's video mode (SDL's video must be started); null when it cannot.
SDL_Surface* SetGameVideoMode();
