// The main loop's handles: the current match, its pictures, and SDL's screen and joystick.
#pragma once
#include <SDL.h>

#include "court/match_state.h"
#include "present/match_sprites.h"

struct GameContext {
  MatchState match{};                 // the match as one value: what the ticks step
  MatchSprites sprites;               // the pictures of its ball, players and score digits
  SDL_Surface* background = nullptr;  // the current mode's background
  SDL_Surface* screen = nullptr;      // owned by SDL
  SDL_Joystick* joystick = nullptr;   // may be null
};
