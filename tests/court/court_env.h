// What the court tests share: SDL with stand-in artwork, and a sound recorder.
#pragma once
#include <vector>

#include "present/sound.h"

// Starts SDL video (dummy driver) and moves into a directory of stand-in
// bitmaps, so that the game's own create operations load as in play.
void StartCourtTestEnvironment();

// Every PlaySound since the last Clear, in order.
struct SoundLog {
  SoundLog();
  ~SoundLog();
  std::vector<int> ids;
};

// The alpha set on a surface with SDL_SRCALPHA, or -1 when none is set.
struct SDL_Surface;
int SurfaceAlpha(const SDL_Surface* surface);
