// Bitmaps and sprite strips: k equal frames side by side in one surface.
#pragma once
#include <SDL.h>

using SpriteStrip = SDL_Surface;

// Loads a BMP converted to the display format; with colourKey non-zero,
// magenta (255, 0, 255) is transparent. Null when the file did not load.
SDL_Surface* LoadBitmap(const char* path, int colourKey);
int BlitFrame(SpriteStrip* strip, int n, SDL_Surface* destination, int x, int y, int k);
