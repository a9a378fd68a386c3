// Start-up and shutdown of the game's video, objects and sound.
#pragma once
#include <SDL.h>

#include "app/match.h"

struct GameContext;

struct StartOptions {
  GameMode mode = GameMode::VsCpu;  // the game always starts in VsCpu; tools may not
  bool sound = true;                // false: no audio device, effects stay silent
};

int StartVideo(SDL_Surface** screen, SDL_Joystick** joystick);
int StartGame(GameContext& ctx, const StartOptions& options = {});
// Everything from SDL's start to the start sound: video, backgrounds, the first
// match, sound at its start-up volume. 0 on success, 1 when the game cannot start.
int StartUp(GameContext& ctx, const StartOptions& options = {});
void ShutdownGame(GameContext& ctx);
