// Start-up and shutdown of the game's video, objects and sound.
#pragma once
#include <SDL.h>

struct GameContext;

int StartVideo(SDL_Surface** screen, SDL_Joystick** joystick);
int StartGame(GameContext& ctx);
void ShutdownGame(GameContext& ctx);
