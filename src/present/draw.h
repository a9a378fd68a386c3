// The pieces of a frame: background, players, ball, a two-digit number, the flip.
#pragma once
#include <SDL.h>

struct Player;
struct Ball;

// The ball's drawn rotation, advanced once per drawn frame; kept for the whole run.
extern float spinPhase;

void DrawBackground(SDL_Surface* screen, SDL_Surface* background);
void DrawPlayer(const Player& player, SDL_Surface* strip, SDL_Surface* screen);
// Applies the ball's fade level to its strip, then draws its spin frame.
void DrawBall(const Ball& ball, SDL_Surface* strip, SDL_Surface* screen);
void DrawNumber(SDL_Surface* digits, int value, int x, SDL_Surface* screen);
// The flip, through the display: scaled onto a larger window or full screen where it is.
int PresentFrame(SDL_Surface* screen);
