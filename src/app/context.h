// The main loop's handles: the current match's objects and SDL's screen and joystick.
#pragma once
#include <SDL.h>

struct Ball;
struct Player;
struct Scoreboard;

struct GameContext {
  Ball* ball = nullptr;
  Player* player1 = nullptr;
  Player* player2 = nullptr;
  Scoreboard* scoreboard = nullptr;
  SDL_Surface* background = nullptr;  // the current mode's background
  SDL_Surface* screen = nullptr;      // owned by SDL
  SDL_Joystick* joystick = nullptr;   // may be null
};
