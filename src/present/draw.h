// One complete frame: background, players, ball, scores, then the flip.
#pragma once
#include <SDL.h>

struct GameContext;
struct Player;
struct Ball;
struct Scoreboard;

// The ball's drawn rotation, advanced once per drawn frame; kept for the whole run.
extern float spinPhase;

int DrawFrame(const GameContext& ctx);
void DrawBackground(SDL_Surface* screen, SDL_Surface* background);
void DrawPlayer(const Player* player, SDL_Surface* screen);
void DrawBall(const Ball* ball, SDL_Surface* screen);
void DrawScores(const Scoreboard* scoreboard, SDL_Surface* screen);
void DrawNumber(SDL_Surface* digits, int value, int x, SDL_Surface* screen);
int PresentFrame(SDL_Surface* screen);
