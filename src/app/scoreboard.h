// Both players' points and the digit strip that draws them.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "court/geometry.h"

struct Scoreboard {
  SDL_Surface* digits;  // frames 0..9 are the digits
  int32_t points1;
  int32_t points2;
};

int CreateScoreboard(Scoreboard** slot);
void FreeScoreboard(Scoreboard* scoreboard);
// Player number 1 scores for player 1; any other number for player 2.
void AwardPoint(Scoreboard* scoreboard, int player);
