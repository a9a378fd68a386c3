// What changed on the screen since a whole background was last copied onto it, so that the
// next copy of that same background only puts back what was drawn over it.
#pragma once
#include <SDL.h>

namespace sdlbackend {

// A surface's pixels were (or may have been) written through an SDL call.
void SurfaceWritten(SDL_Surface* surface);
// A new surface gets a version no earlier surface had.
void SurfaceCreated(SDL_Surface* surface);
// Something was drawn on the screen inside rect (already clipped).
void ScreenDrawn(SDL_Surface* screen, const SDL_Rect& rect);
// The screen's pixels may have changed anywhere (locked, or a new mode).
void ScreenForgotten();
// Copies src, as large as the screen, over the whole screen; when this page of the screen
// already holds the same unchanged src but for what was drawn since, only that is copied.
void ScreenCopyWhole(SDL_Surface* src, SDL_Surface* screen);

}  // namespace sdlbackend
