// The pieces of a frame: background, players, ball, a two-digit number, the flip.
#include "present/draw.h"

#include "assets/sprite_strips.h"
#include "court/ball.h"
#include "court/player.h"
#include "present/bitmap.h"
#include "present/video_mode.h"

float spinPhase = 0.0f;

void DrawBackground(SDL_Surface* screen, SDL_Surface* background) {
  // Without data/fondoB.bmp the TwoPlayer court has no picture: black, so no
  // stale frame shows through.
  if (!background) {
    SDL_FillRect(screen, nullptr, 0);
    return;
  }
  SDL_Rect area = {0, 0, ScreenWidth, ScreenHeight};
  SDL_UpperBlit(background, &area, screen, &area);
}

void DrawPlayer(const Player& player, SDL_Surface* strip, SDL_Surface* screen) {
  const SpriteStrip& s = Strip(StripId::Player1);
  BlitFrame(strip, player.frame, screen, player.x - s.anchorX, player.y - s.anchorY, s.frames);
}

void DrawBall(const Ball& ball, SDL_Surface* strip, SDL_Surface* screen) {
  // SDL keeps the level with the surface; setting an unchanged one costs nothing.
  if (ball.alpha >= 0) SDL_SetAlpha(strip, SDL_SRCALPHA | SDL_RLEACCEL, static_cast<Uint8>(ball.alpha));
  const SpriteStrip& s = Strip(StripId::Ball);
  const int x = static_cast<int>(ball.x - static_cast<float>(s.anchorX));
  const int y = static_cast<int>(ball.y - static_cast<float>(s.anchorY));
  spinPhase = ball.spin + spinPhase;
  // The last frame, 23 for the game's 24, as a float.
  const float last = static_cast<float>(s.frames - 1);
  if (spinPhase < 0.0f)
    spinPhase = last;
  else if (spinPhase > last)
    spinPhase = 0.0f;
  BlitFrame(strip, static_cast<int>(spinPhase), screen, x, y, s.frames);
}

void DrawNumber(SDL_Surface* digits, int value, int x, SDL_Surface* screen) {
  const int tens = value / 10;
  const int units = value - 10 * tens;
  const int frames = Strip(StripId::Digits).frames;
  BlitFrame(digits, tens, screen, x, DigitTop, frames);
  BlitFrame(digits, units, screen, x + DigitAdvance, DigitTop, frames);
}

int PresentFrame(SDL_Surface* screen) { return PresentCourt(screen); }
