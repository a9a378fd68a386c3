// The court's opaque sprite strips are SDL surfaces; only presentation opens them.
#pragma once
#include <SDL.h>

#include "court/court_seam.h"

inline SDL_Surface* StripSurface(SpriteStrip* strip) { return reinterpret_cast<SDL_Surface*>(strip); }
inline SpriteStrip* SurfaceStrip(SDL_Surface* surface) { return reinterpret_cast<SpriteStrip*>(surface); }
