// The game's pictures, each made from scratch by the generator.
#pragma once
#include "assets/sprite_strips.h"
#include "image.h"

// Each frame is drawn at the size the game places it (src/assets/sprite_strips.h).
constexpr int kBallFrames = Strip(StripId::Ball).frames;
constexpr int kBallSize = Strip(StripId::Ball).artWidth;
constexpr int kCharacterFrames = Strip(StripId::Player1).frames;
constexpr int kCharacterWidth = Strip(StripId::Player1).artWidth;
constexpr int kCharacterHeight = Strip(StripId::Player1).artHeight;
constexpr int kDigitFrames = Strip(StripId::Digits).frames;
constexpr int kDigitWidth = Strip(StripId::Digits).artWidth;
constexpr int kDigitHeight = Strip(StripId::Digits).artHeight;
static_assert(Strip(StripId::Player2).artWidth == kCharacterWidth &&
                  Strip(StripId::Player2).artHeight == kCharacterHeight,
              "both characters are drawn by one hand");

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
