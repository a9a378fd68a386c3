// Bitmaps and sprite strips: k equal frames side by side in one surface.
#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>

// Loads a BMP converted to the display format; with colourKey non-zero,
// magenta (255, 0, 255) is transparent. Null when the file did not load.
SDL_Surface* LoadBitmap(const char* path, int colourKey);
// The same from a whole file already in memory; the bytes may go once it returns.
SDL_Surface* LoadBitmapFromMemory(const std::uint8_t* bytes, std::size_t size, int colourKey);
// Frame n of a strip of k equal frames side by side, its top-left corner at (x, y).
int BlitFrame(SDL_Surface* strip, int n, SDL_Surface* destination, int x, int y, int k);
