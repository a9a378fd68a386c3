// One complete frame of the game: background, players, ball, scores, then the flip.
#pragma once
#include <SDL.h>

struct GameContext;
struct Scoreboard;

int DrawFrame(const GameContext& ctx);
void DrawScores(const Scoreboard& scoreboard, SDL_Surface* digits, SDL_Surface* screen);
