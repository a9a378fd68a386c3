// The software blitters: which one SDL 1.2 would pick for a pair of surfaces, and its arithmetic.
#pragma once
#include <SDL.h>

namespace sdlbackend {

// Blits an already clipped rectangle (both rectangles hold the same w and h).
int SoftBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect);
// Fills an already clipped rectangle with a pixel value.
void FillPixels(SDL_Surface* dst, const SDL_Rect& rect, Uint32 color);

}  // namespace sdlbackend
