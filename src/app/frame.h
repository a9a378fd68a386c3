// One complete frame of the game: background, players, ball, scores, then the flip.
#pragma once
#include <SDL.h>

struct GameContext;
struct Scoreboard;

int DrawFrame(const GameContext& ctx);
// The court of ctx.match on the screen, not yet shown: what online play draws its status on.
void DrawCourt(const GameContext& ctx);
void DrawScores(const Scoreboard& scoreboard, SDL_Surface* digits, SDL_Surface* screen);
