// The game's pictures: the two courts and the four sprite strips, with how each strip is cut and placed.
#pragma once

// The picture's size, which the courts fill.
constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;
constexpr int ScreenDepth = 16;

struct CourtPicture {
  const char* path;
  const char* shows;
  const char* without;  // what the game is like without it; null: it does not start
};

// Indexed by the game mode: VsCpu, then TwoPlayer.
inline constexpr CourtPicture CourtPictures[] = {
    {"data/fondoA.bmp", "the VsCpu court", nullptr},
    {"data/fondoB.bmp", "the TwoPlayer court", "the TwoPlayer court is black"},
};
constexpr int CourtPictureCount = static_cast<int>(sizeof CourtPictures / sizeof CourtPictures[0]);

// A strip holds `frames` equal frames side by side: a frame is the strip's width
// divided by `frames` (any columns left over are never shown), as tall as the strip.
// A frame is drawn with its top-left corner `anchorX`, `anchorY` left of and above
// the point the court gives (a ball's centre, a player's feet); the score digits are
// placed by the scoreboard instead. `artWidth` x `artHeight` is the frame the art is
// drawn for: what the court plays (a ball of its diameter, a player as wide as its
// walking reach) and what the generator and the test stand-ins make.
// What a strip's anchor is measured from.
enum class Anchor { Centre, Feet, Scoreboard };

struct SpriteStrip {
  const char* path;
  int frames;
  Anchor from;
  int anchorX, anchorY;
  int artWidth, artHeight;
  const char* shows;
};

enum class StripId : int { Ball, Player1, Player2, Digits };

// In the order a new match makes its objects. None is optional: without one, a
// match cannot be made and the game does not start.
inline constexpr SpriteStrip SpriteStrips[] = {
    {"data/pelota.bmp", 24, Anchor::Centre, 25, 25, 50, 50, "the ball"},
    {"data/personaje_1.bmp", 10, Anchor::Feet, 43, 107, 86, 107, "player 1"},
    {"data/personaje_2.bmp", 10, Anchor::Feet, 43, 107, 86, 107, "player 2"},
    {"data/fuente.bmp", 10, Anchor::Scoreboard, 0, 0, 35, 48, "the score digits"},
};
constexpr int SpriteStripCount = static_cast<int>(sizeof SpriteStrips / sizeof SpriteStrips[0]);

constexpr const SpriteStrip& Strip(StripId id) { return SpriteStrips[static_cast<int>(id)]; }

// The digits of a number: the units 35 px right of the tens, at this height.
constexpr int DigitAdvance = Strip(StripId::Digits).artWidth;
constexpr int DigitTop = 10;
