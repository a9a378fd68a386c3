// The game's pictures, each made from scratch by the generator.
#pragma once
#include "image.h"

constexpr int kBallFrames = 24;
constexpr int kBallSize = 50;
constexpr int kCharacterFrames = 10;
constexpr int kCharacterWidth = 86;
constexpr int kCharacterHeight = 107;
constexpr int kDigitWidth = 35;
constexpr int kDigitHeight = 48;

Image MakeBeachCourt();                // data/fondoA.bmp, the VsCpu court
Image MakeArenaCourt();                // data/fondoB.bmp, the TwoPlayer court
Image MakeBallStrip();                 // data/pelota.bmp
Image MakeCharacterStrip(int player);  // data/personaje_<player>.bmp, player 1 or 2
Image MakeDigitStrip();                // data/fuente.bmp
