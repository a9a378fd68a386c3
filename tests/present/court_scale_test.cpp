// The court on a larger screen: the whole factor that fits, the centring, the screen's points
// back to the court's, and the NxN blocks themselves.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "present/court_scale.h"

namespace {

// Checks how the 640 x 480 court is enlarged by a whole factor: choosing the factor, centring the
// result, mapping screen points back and copying the pixels. A CourtView ties the steps together,
// since CentredView makes one and both ViewToCourt and ScaleCourt read one. The pixel tests scale
// a marked court onto a screen filled with a known value and compare the whole screen, so a stray
// write outside the court shows as well as a wrong block.
std::string Where(int a, int b) { return "(" + std::to_string(a) + ", " + std::to_string(b) + ")"; }

// The smaller of w / 640 and h / 480 decides, but never less than 1: 1920 x 1080 gives 3 and 2, so
// 2; 1280 x 959 stays at 1 for one missing row; 320 x 240 and 0 x 0 still give 1.
TEST(CourtScale, LargestWholeFactorThatFits) {
  const struct {
    int w, h, scale;
  } cases[] = {
      {640, 480, 1},   {1024, 768, 1},  {1279, 960, 1},  {1280, 959, 1},  {1280, 960, 2}, {1920, 1080, 2},
      {1920, 1440, 3}, {2560, 1440, 3}, {3840, 2160, 4}, {5120, 2880, 6}, {320, 240, 1},  {0, 0, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(LargestScale(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

// Half of what is left over goes before the court: at 2x on 1920 x 1080 that is (1920 - 1280) / 2
// = 320 and (1080 - 960) / 2 = 60.
TEST(CourtScale, CentredOnTheScreen) {
  // The last case: an odd pixel left over goes to the right and the bottom.
  const struct {
    int scale, w, h, x, y;
  } cases[] = {
      {1, 640, 480, 0, 0},      {2, 1280, 960, 0, 0},    {3, 1920, 1440, 0, 0}, {2, 1920, 1080, 320, 60},
      {1, 1024, 768, 192, 144}, {3, 2560, 1440, 320, 0}, {2, 1281, 961, 0, 0},
  };
  for (const auto& c : cases) {
    const CourtView v = CentredView(c.scale, c.w, c.h);
    EXPECT_EQ(Where(v.x, v.y), Where(c.x, c.y)) << c.scale << "x on " << c.w << "x" << c.h;
    EXPECT_EQ(v.scale, c.scale);
  }
}

// Points off the court move to its nearest pixel and are reported false: x 1600 gives (1600 - 320)
// / 2 = 640, held at 639. The false matters at 319, where -1 / 2 truncates to 0 and looks like a
// real column.
TEST(CourtScale, ScreenPointsBackToTheCourt) {
  const CourtView fullHd{320, 60, 2};
  const CourtView plain{0, 0, 1};
  const CourtView triple{0, 0, 3};
  const struct {
    CourtView view;
    int x, y;
    int courtX, courtY;
    bool onCourt;
  } cases[] = {
      {fullHd, 320, 60, 0, 0, true},      {fullHd, 321, 61, 0, 0, true},
      {fullHd, 960, 540, 320, 240, true}, {fullHd, 1599, 1019, 639, 479, true},
      {fullHd, 0, 0, 0, 0, false},        {fullHd, 319, 500, 0, 220, false},
      {fullHd, 1600, 60, 639, 0, false},  {fullHd, 1919, 1079, 639, 479, false},
      {plain, 123, 456, 123, 456, true},  {plain, 640, -1, 639, 0, false},
      {triple, 5, 8, 1, 2, true},         {triple, 1919, 1439, 639, 479, true},
  };
  for (const auto& c : cases) {
    int x = c.x, y = c.y;
    const bool on = ViewToCourt(c.view, x, y);
    EXPECT_EQ(Where(x, y), Where(c.courtX, c.courtY)) << "screen " << Where(c.x, c.y) << " at " << c.view.scale << "x";
    EXPECT_EQ(on, c.onCourt) << "screen " << Where(c.x, c.y) << " at " << c.view.scale << "x";
  }
}

// A court whose every pixel tells where it is.
Uint32 Mark(int x, int y, int bytes) {
  // One step right adds 7 and one step down 1031, so a block taken from a neighbouring pixel
  // shows. The mask matches what Put stores in a 16-bit pixel.
  const Uint32 mark = static_cast<Uint32>(x * 7 + y * 1031 + 1);
  return bytes == 2 ? (mark & 0xffffu) : mark;
}

SDL_Surface* Surface(int w, int h, int bytes) {
  return bytes == 2 ? SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0)
                    : SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
}

Uint32 Pixel(const SDL_Surface* s, int x, int y) {
  const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
  return s->format->BytesPerPixel == 2 ? reinterpret_cast<const Uint16*>(row)[x]
                                       : reinterpret_cast<const Uint32*>(row)[x];
}

void Put(SDL_Surface* s, int x, int y, Uint32 value) {
  Uint8* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
  if (s->format->BytesPerPixel == 2)
    reinterpret_cast<Uint16*>(row)[x] = static_cast<Uint16>(value);
  else
    reinterpret_cast<Uint32*>(row)[x] = value;
}

TEST(CourtScale, EachPixelBecomesABlockAndNothingElseIsTouched) {
  constexpr Uint32 Untouched = 0xABCD;
  const struct {
    int bytes, w, h;
    CourtView view;
  } cases[] = {
      {2, 1280, 960, {0, 0, 2}},     {2, 1920, 1080, {320, 60, 2}}, {2, 1920, 1440, {0, 0, 3}},
      {2, 1024, 768, {192, 144, 1}}, {2, 2560, 1920, {0, 0, 4}},    {4, 1920, 1080, {320, 60, 2}},
      {2, 600, 470, {-3, -5, 2}},  // only the blocks wholly on the screen
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.view.scale) + "x, " + std::to_string(8 * c.bytes) + " bits, on " +
                 std::to_string(c.w) + "x" + std::to_string(c.h));
    SDL_Surface* court = Surface(640, 480, c.bytes);
    SDL_Surface* screen = Surface(c.w, c.h, c.bytes);
    ASSERT_TRUE(court && screen);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) Put(court, x, y, Mark(x, y, c.bytes));
    SDL_FillRect(screen, nullptr, Untouched);
    ScaleCourt(court, screen, c.view);
    int wrong = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const int dx = x - c.view.x, dy = y - c.view.y, s = c.view.scale;
        // Division truncates toward zero, so without the -1 a pixel just left of or above the
        // court would count as column or row 0.
        const int cx = dx >= 0 ? dx / s : -1, cy = dy >= 0 ? dy / s : -1;
        // With the view at (-3, -5) and 2x, court column 1 would cover x -1 and 0, so it is left
        // out and screen column 0 stays untouched; column 2, at x 1 and 2, is the first one drawn.
        const bool whole = cx >= 0 && cy >= 0 && cx < 640 && cy < 480 && c.view.x + cx * s >= 0 &&
                           c.view.y + cy * s >= 0 && c.view.x + (cx + 1) * s <= c.w && c.view.y + (cy + 1) * s <= c.h;
        const Uint32 want = whole ? Mark(cx, cy, c.bytes) : Untouched;
        if (Pixel(screen, x, y) != want && wrong++ < 5)
          ADD_FAILURE() << "screen " << Where(x, y) << " holds " << Pixel(screen, x, y) << ", expected " << want;
      }
    EXPECT_EQ(wrong, 0);
    SDL_FreeSurface(court);
    SDL_FreeSurface(screen);
  }
}

// The court holds multiples of 7 cut to 16 bits; 7 is odd, so 65536 steps in a row give each value
// once, and the 307200 pixels pass through them all. SDL's own unscaled blit supplies the expected
// colours.
TEST(CourtScale, A16BitCourtOnA32BitScreenHasSdlsOwnColours) {
  SDL_Surface* court = Surface(640, 480, 2);
  SDL_Surface* screen = Surface(1920, 1080, 4);
  SDL_Surface* sdls = Surface(640, 480, 4);
  ASSERT_TRUE(court && screen && sdls);
  // Every 16-bit value somewhere on the court.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) Put(court, x, y, static_cast<Uint32>((y * 640 + x) * 7) & 0xffffu);
  const std::vector<Uint32> colours = ColourTable(court->format, screen->format);
  ASSERT_EQ(colours.size(), 65536u);
  ASSERT_EQ(SDL_BlitSurface(court, nullptr, sdls, nullptr), 0);
  SDL_FillRect(screen, nullptr, 0x123456);
  const CourtView view{320, 60, 2};
  ScaleCourt(court, screen, view, colours.data());
  int wrong = 0;
  for (int y = 0; y < 1080; ++y)
    for (int x = 0; x < 1920; ++x) {
      const bool on = x >= 320 && x < 1600 && y >= 60 && y < 1020;
      const Uint32 want = on ? Pixel(sdls, (x - 320) / 2, (y - 60) / 2) : 0x123456u;
      if (Pixel(screen, x, y) != want && wrong++ < 5)
        ADD_FAILURE() << "screen " << Where(x, y) << " holds " << Pixel(screen, x, y) << ", SDL's blit gives " << want;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(ColourTable(court->format, court->format).empty()) << "a table only for 16 bits onto 32";
  SDL_FreeSurface(court);
  SDL_FreeSurface(screen);
  SDL_FreeSurface(sdls);
}

}  // namespace
