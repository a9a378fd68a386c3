// The pieces of a frame: background, players, ball, a two-digit number, the flip.
#include "present/draw.h"

#include "court/ball.h"
#include "court/player.h"
#include "present/bitmap.h"

float spinPhase = 0.0f;

void DrawBackground(SDL_Surface* screen, SDL_Surface* background) {
  // Without data/fondoB.bmp the TwoPlayer court has no picture: black, so no
  // stale frame shows through.
  if (!background) {
    SDL_FillRect(screen, nullptr, 0);
    return;
  }
  SDL_Rect area = {0, 0, 640, 480};
  SDL_UpperBlit(background, &area, screen, &area);
}

void DrawPlayer(const Player& player, SDL_Surface* strip, SDL_Surface* screen) {
  BlitFrame(strip, player.frame, screen, player.x - 43, player.y - 107, 10);
}

void DrawBall(const Ball& ball, SDL_Surface* strip, SDL_Surface* screen) {
  // SDL keeps the level with the surface; setting an unchanged one costs nothing.
  if (ball.alpha >= 0) SDL_SetAlpha(strip, SDL_SRCALPHA | SDL_RLEACCEL, static_cast<Uint8>(ball.alpha));
  const int x = static_cast<int>(ball.x - 25.0f);
  const int y = static_cast<int>(ball.y - 25.0f);
  spinPhase = ball.spin + spinPhase;
  if (spinPhase < 0.0f)
    spinPhase = 23.0f;
  else if (spinPhase > 23.0f)
    spinPhase = 0.0f;
  BlitFrame(strip, static_cast<int>(spinPhase), screen, x, y, 24);
}

void DrawNumber(SDL_Surface* digits, int value, int x, SDL_Surface* screen) {
  const int tens = value / 10;
  const int units = value - 10 * tens;
  BlitFrame(digits, tens, screen, x, 10, 10);
  BlitFrame(digits, units, screen, x + 35, 10, 10);
}

int PresentFrame(SDL_Surface* screen) { return SDL_Flip(screen); }
