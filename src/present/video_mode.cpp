// The game's screen: 640x480 in 16 bits, double-buffered.
#include "present/video_mode.h"

#include "assets/sprite_strips.h"

SDL_Surface* SetGameVideoMode() {
  return SDL_SetVideoMode(ScreenWidth, ScreenHeight, ScreenDepth, SDL_HWSURFACE | SDL_DOUBLEBUF);
}
