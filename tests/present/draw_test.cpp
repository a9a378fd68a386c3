// Drawing a frame: strips, colour key, alpha, digits, the ball's position and spin.
#include <gtest/gtest.h>

#include <cstring>

#include "court/ball.h"
#include "court/player.h"
#include "present/bitmap.h"
#include "present/draw.h"
#include "support/headless_game.h"

namespace {

// Draws made-up strips onto the game's screen and reads single pixels back to check frame cutting,
// alpha, digits and rounding; bitmap loading is checked as well. Strip fills frame n with the raw
// value n + 1, so a pixel read by At names the frame that was drawn, and 0 is the cleared
// background. The screen keeps its content between cases, so Clear comes before a draw whose
// untouched pixels are checked. At reads 16-bit surfaces only, and the tests free the surfaces
// they make.
class DrawTest : public GameTest {
 protected:
  // A strip of k frames, frame n filled with colour n+1 (never 0 or magenta),
  // with a magenta hole in the middle of every frame.
  SDL_Surface* Strip(int frameWidth, int k, int h, bool keyed) {
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, frameWidth * k, h, 16, 0xF800, 0x07E0, 0x001F, 0);
    for (int n = 0; n < k; ++n) {
      SDL_Rect r = {static_cast<Sint16>(n * frameWidth), 0, static_cast<Uint16>(frameWidth), static_cast<Uint16>(h)};
      SDL_FillRect(s, &r, static_cast<Uint32>(n + 1));
    }
    const Uint32 magenta = SDL_MapRGB(s->format, 255, 0, 255);
    for (int n = 0; n < k; ++n) {
      SDL_Rect hole = {static_cast<Sint16>(n * frameWidth + frameWidth / 2), static_cast<Sint16>(h / 2), 1, 1};
      SDL_FillRect(s, &hole, magenta);
    }
    if (keyed) SDL_SetColorKey(s, SDL_SRCCOLORKEY, magenta);
    return s;
  }
  static Uint16 At(SDL_Surface* s, int x, int y) { return static_cast<const Uint16*>(s->pixels)[y * s->pitch / 2 + x]; }
  void Clear(Uint32 colour) { SDL_FillRect(ctx.screen, nullptr, colour); }
};

TEST_F(DrawTest, LoadBitmapConvertsAndKeysMagenta) {
  SDL_Surface* keyed = LoadBitmap("data/pelota.bmp", 1);
  ASSERT_NE(keyed, nullptr);
  EXPECT_EQ(keyed->format->BitsPerPixel, 16);
  EXPECT_EQ(keyed->flags & SDL_SRCCOLORKEY, static_cast<Uint32>(SDL_SRCCOLORKEY));
  EXPECT_EQ(keyed->format->colorkey, SDL_MapRGB(keyed->format, 255, 0, 255));
  SDL_Surface* plain = LoadBitmap("data/fondoA.bmp", 0);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->flags & SDL_SRCCOLORKEY, 0u);
  EXPECT_EQ(LoadBitmap("data/none.bmp", 1), nullptr);
  data.write("fondoB.bmp", "not a bitmap");
  EXPECT_EQ(LoadBitmap("data/fondoB.bmp", 0), nullptr);
  SDL_FreeSurface(keyed);
  SDL_FreeSurface(plain);
}

TEST_F(DrawTest, BlitFrameCutsEqualFramesAndLeavesKeyedPixels) {
  SDL_Surface* strip = Strip(10, 24, 8, true);
  SDL_Surface* wide = SDL_CreateRGBSurface(SDL_SWSURFACE, 245, 8, 16, 0xF800, 0x07E0, 0x001F, 0);
  SDL_BlitSurface(strip, nullptr, wide, nullptr);
  SDL_SetColorKey(wide, SDL_SRCCOLORKEY, SDL_MapRGB(wide->format, 255, 0, 255));
  // 245 px of 24 frames: frames are 10 px wide, the last 5 columns never shown.
  Clear(0);
  // 245 / 24 is 10 in whole numbers, so frame 23 takes columns 230 to 239 and lands on x 100 to
  // 109; x 110 shows that no eleventh column follows.
  BlitFrame(wide, 23, ctx.screen, 100, 100, 24);
  EXPECT_EQ(At(ctx.screen, 100, 100), 24);
  EXPECT_EQ(At(ctx.screen, 109, 100), 24);
  EXPECT_EQ(At(ctx.screen, 110, 100), 0);
  EXPECT_EQ(At(ctx.screen, 105, 104), 0) << "the colour key leaves the background visible";
  // A frame outside the strip draws nothing.
  Clear(0);
  BlitFrame(wide, 24, ctx.screen, 100, 100, 24);
  EXPECT_EQ(At(ctx.screen, 100, 100), 0);
  SDL_FreeSurface(strip);
  SDL_FreeSurface(wide);
}

// Digit d is frame d with colour d + 1, tens at x 20 and units 35 further on. 15 gives colours 2
// and 6; for 100 the tens would be 10, past the strip's last frame 9, so that place stays empty
// and the units show 0.
TEST_F(DrawTest, NumbersAlwaysShowTwoDigits) {
  SDL_Surface* digits = Strip(35, 10, 40, false);
  const struct {
    int value;
    int tensColour;  // 0: nothing drawn
    int unitsColour;
  } cases[] = {{7, 1, 8}, {15, 2, 6}, {0, 1, 1}, {100, 0, 1}, {123, 0, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Clear(0);
    DrawNumber(digits, c.value, 20, ctx.screen);
    EXPECT_EQ(At(ctx.screen, 20, 10), c.tensColour);
    EXPECT_EQ(At(ctx.screen, 55, 10), c.unitsColour);
    EXPECT_EQ(At(ctx.screen, 20, 9), 0);
  }
  SDL_FreeSurface(digits);
}

// The phase moves by spin first, and the frame is its whole part. Below 0 it becomes 23 and above
// 23 it becomes 0, with no remainder carried: 0.4 - 0.5 gives 23, 22.6 + 0.5 gives 0, while 22.5 +
// 0.5 lands on 23 and stays.
TEST_F(DrawTest, SpinPhaseWrapsByTheTable) {
  Ball ball{};
  ball.alpha = -1;  // as created: opaque
  SDL_Surface* strip = Strip(50, 24, 50, false);
  const struct {
    float phase;
    float spin;
    float after;
    int frame;
  } cases[] = {
      {0.4f, -0.5f, 23.0f, 23}, {23.0f, -0.5f, 22.5f, 22}, {22.6f, 0.5f, 0.0f, 0},
      {22.5f, 0.5f, 23.0f, 23}, {5.5f, 0.0f, 5.5f, 5},     {0.0f, 0.0f, 0.0f, 0},
  };
  ball.x = 200.0f;
  ball.y = 200.0f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phase);
    spinPhase = c.phase;
    ball.spin = c.spin;
    DrawBall(ball, strip, ctx.screen);
    EXPECT_EQ(spinPhase, c.after);
    EXPECT_EQ(At(ctx.screen, 175, 175), c.frame + 1);
  }
  SDL_FreeSurface(strip);
}

// The corner is the centre less 25, cut toward zero: 24.5 gives -0.5 and so 0, where rounding down
// would give -1; 30.7 gives 5.
TEST_F(DrawTest, BallCornerTruncatesTowardZero) {
  Ball ball{};
  ball.alpha = -1;  // as created: opaque
  SDL_Surface* strip = Strip(50, 24, 50, false);
  const struct {
    float x, y;
    int left, top;
  } cases[] = {{24.5f, 100.0f, 0, 75}, {30.7f, 10.0f, 5, -15}};
  for (const auto& c : cases) {
    Clear(0);
    spinPhase = 0.0f;
    ball.x = c.x;
    ball.y = c.y;
    DrawBall(ball, strip, ctx.screen);
    const int top = c.top < 0 ? 0 : c.top;
    // With the top at -15 the screen cuts 15 rows off; 35 are left, and the last of them is row
    // 34.
    const int rows = 50 + (c.top < 0 ? c.top : 0);
    EXPECT_EQ(At(ctx.screen, c.left, top), 1) << c.x;
    EXPECT_EQ(At(ctx.screen, c.left + 49, top + rows - 1), 1) << c.x;
    EXPECT_EQ(At(ctx.screen, c.left + 50, top), 0) << c.x;
    // At does no range check, so column -1 must not be asked for.
    if (c.left > 0) {
      EXPECT_EQ(At(ctx.screen, c.left - 1, top), 0) << c.x;
    }
  }
  SDL_FreeSurface(strip);
}

// The whole strip is white, so it does not matter which frame is drawn. The -1 case runs first, on
// a strip with no alpha set. Red is the top five bits: 31 * 128 / 255 is about 15.6, and 14 to 17
// leaves room for the blit's rounding.
TEST_F(DrawTest, BallAlphaBlendsOverTheBackground) {
  Ball ball{};
  SDL_Surface* white = SDL_CreateRGBSurface(SDL_SWSURFACE, 1200, 50, 16, 0xF800, 0x07E0, 0x001F, 0);
  SDL_FillRect(white, nullptr, SDL_MapRGB(white->format, 255, 255, 255));
  SDL_Surface* strip = white;
  ball.x = 300.0f;
  ball.y = 300.0f;
  const struct {
    int32_t alpha;
    int lowRed, highRed;
  } cases[] = {{-1, 31, 31}, {0, 0, 0}, {128, 14, 17}, {255, 31, 31}};
  for (const auto& c : cases) {
    Clear(0);
    ball.alpha = c.alpha;  // -1: never faded, drawn opaque with no alpha set
    DrawBall(ball, strip, ctx.screen);
    EXPECT_EQ((white->flags & SDL_SRCALPHA) != 0, c.alpha >= 0) << c.alpha;
    const int red = At(ctx.screen, 300, 300) >> 11;
    EXPECT_GE(red, c.lowRed) << c.alpha;
    EXPECT_LE(red, c.highRed) << c.alpha;
  }
  SDL_FreeSurface(strip);
}

// The screen starts white, so black in two opposite corners shows that a null background still
// paints over the last frame.
TEST_F(DrawTest, MissingBackgroundDrawsBlack) {
  Clear(0xFFFF);
  DrawBackground(ctx.screen, nullptr);
  EXPECT_EQ(At(ctx.screen, 0, 0), 0);
  EXPECT_EQ(At(ctx.screen, 639, 479), 0);
}

}  // namespace
