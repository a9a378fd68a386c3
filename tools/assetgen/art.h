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

// Online play's status line: characters 32 to 126 side by side, each cell 12x16.
constexpr int kStatusGlyphCount = 95;
constexpr int kStatusGlyphWidth = 12;
constexpr int kStatusGlyphHeight = 16;
Image MakeStatusFont();  // data/online/status-font.bmp

class Canvas;
// The same art onto any canvas, in frame units (a canvas's view may scale it).
void DrawCharacter(Canvas& c, int player, int frame);  // frame of personaje_<player>.bmp
void DrawBall(Canvas& c, double cx, double cy, int frame);

// The game's icon, size x size pixels, from the characters' and the ball's art.
RgbaImage MakeIcon(int size);
constexpr int kIconSizes[] = {32, 48, 64, 128, 256};
