// Bitmaps as ImageMagick and GIMP write them: paletted files with long headers and RLE data load and draw right.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <functional>

#include "present/bitmap.h"
#include "present/bmp_convert.h"
#include "present/data_file.h"
#include "present/draw.h"
#include "present/le_bytes.h"
#include "support/headless_game.h"
#include "support/tool_files.h"

namespace {

using BitmapFormatsTest = GameTest;

// Runs paletted and RLE bitmaps through PrepareBitmap and LoadBitmapFromMemory and checks the
// reported change and fault, the decoded bytes and the pixels that reach the screen. The drawing
// tests use twins, files with the same picture in another encoding: the twin is drawn first, its
// screen pixels are kept, and the other file must then give the same ones. The damage tests put
// hand-written RLE codes behind a real file's header and palette. A surface from Load belongs to
// the caller, who frees it.
SDL_Surface* Load(const std::string& name, int colourKey) {
  const std::string file = ReadFixture(name);
  return LoadBitmapFromMemory(Bytes(file), file.size(), colourKey);
}

// Copies BytesPerPixel bytes into a zeroed value, so one function serves several depths without an
// aligned read. The result is a raw pixel value, to be compared only with values of the same
// surface format.
Uint32 PixelAt(SDL_Surface* s, int x, int y) {
  Uint32 pixel = 0;
  const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
  std::memcpy(&pixel, p, s->format->BytesPerPixel);
  return pixel;
}

SDL_Color ColourAt(SDL_Surface* s, int x, int y) {
  SDL_Color c{};
  SDL_GetRGB(PixelAt(s, x, y), s->format, &c.r, &c.g, &c.b);
  return c;
}

TEST_F(BitmapFormatsTest, EveryKindTheToolsWriteLoads) {
  const struct {
    const char* file;
    BmpChange change;
    int w, h;
  } cases[] = {
      {"sprite-pal8-v5.bmp", BmpChange::PaletteMoved, 32, 16},
      {"sprite-pal4-v5.bmp", BmpChange::PaletteMoved, 32, 16},
      {"court-rle8.bmp", BmpChange::RleDecoded, 64, 48},
      {"court-rle8-twin.bmp", BmpChange::PaletteMoved, 64, 48},
      {"court-rle8-gimp.bmp", BmpChange::RleDecoded, 64, 48},
      {"court-rle4-gimp.bmp", BmpChange::RleDecoded, 64, 48},
      {"strip350-rle8.bmp", BmpChange::RleDecoded, 350, 16},
      {"strip350-rle8-twin.bmp", BmpChange::PaletteMoved, 350, 16},
      // Kinds SDL always read right reach it as they are.
      {"court-rle8-gimp-twin.bmp", BmpChange::None, 64, 48},
      {"court-rle4-gimp-twin.bmp", BmpChange::None, 64, 48},
      {"sprite-24-twin.bmp", BmpChange::None, 32, 16},
      {"v5-24bit.bmp", BmpChange::None, 16, 8},
      {"os2-24bit.bmp", BmpChange::None, 16, 8},
      {"rgb565.bmp", BmpChange::None, 16, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = ReadFixture(c.file);
    ASSERT_FALSE(file.empty());
    const PreparedBitmap p = PrepareBitmap(Bytes(file), file.size());
    EXPECT_EQ(p.fault, BmpFault::None);
    EXPECT_EQ(p.change, c.change);
    EXPECT_EQ(p.converted.empty(), c.change == BmpChange::None);
    SDL_Surface* s = Load(c.file, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, c.w);
    EXPECT_EQ(s->h, c.h);
    SDL_FreeSurface(s);
  }
}

// Both frames of a 2-frame strip drawn the game's way over a green screen.
void DrawBothFrames(SDL_Surface* strip, SDL_Surface* screen) {
  SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 128, 0));
  // A 32-pixel strip of 2 frames gives frames 16 wide, so they cover x 100 to 115 and 200 to 215.
  // A comparison over x 100 to 215 also takes in the gap between them.
  BlitFrame(strip, 0, screen, 100, 100, 2);
  BlitFrame(strip, 1, screen, 200, 100, 2);
}

TEST_F(BitmapFormatsTest, APaletteV5SpriteDrawsItsColoursAndSeesThrough) {
  SDL_Surface* screen = ctx.screen;
  // The 8-bit sprite against its 24-bit twin, every pixel of both frames.
  SDL_Surface* paletted = Load("sprite-pal8-v5.bmp", 1);
  SDL_Surface* twin = Load("sprite-24-twin.bmp", 1);
  ASSERT_TRUE(paletted && twin);
  std::vector<Uint32> expected;
  DrawBothFrames(twin, screen);
  for (int y = 100; y < 116; ++y)
    for (int x = 100; x < 216; ++x) expected.push_back(PixelAt(screen, x, y));
  DrawBothFrames(paletted, screen);
  std::size_t i = 0, differ = 0;
  for (int y = 100; y < 116; ++y)
    for (int x = 100; x < 216; ++x) differ += PixelAt(screen, x, y) != expected[i++];
  EXPECT_EQ(differ, 0u) << "pixels drawn unlike the 24-bit twin";
  // Pixel (2, 2) of frame 0 and (6, 6) of frame 1; the limits of 8 and 240 leave room for rounding
  // to the screen's format.
  const SDL_Color gradientStart = ColourAt(screen, 102, 102), blue = ColourAt(screen, 206, 106);
  EXPECT_EQ(PixelAt(screen, 100, 100), SDL_MapRGB(screen->format, 0, 128, 0)) << "magenta shows the screen behind";
  EXPECT_TRUE(gradientStart.r < 8 && gradientStart.g < 8 && gradientStart.b < 8);
  EXPECT_TRUE(blue.b > 240 && blue.r < 8 && blue.g < 8);
  SDL_FreeSurface(paletted);
  SDL_FreeSurface(twin);

  // The 4-bit sprite: a red square in frame 0, a blue one in frame 1.
  SDL_Surface* four = Load("sprite-pal4-v5.bmp", 1);
  ASSERT_NE(four, nullptr);
  DrawBothFrames(four, screen);
  const struct {
    int x, y;
    Uint8 r, g, b;
  } pixels[] = {{101, 101, 0, 128, 0}, {105, 105, 255, 0, 0}, {201, 101, 0, 128, 0}, {206, 106, 0, 0, 255}};
  for (const auto& p : pixels) {
    const SDL_Color c = ColourAt(screen, p.x, p.y);
    EXPECT_EQ(PixelAt(screen, p.x, p.y), SDL_MapRGB(screen->format, p.r, p.g, p.b))
        << "(" << p.x << ", " << p.y << "): " << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
  SDL_FreeSurface(four);
}

TEST_F(BitmapFormatsTest, AnRleCourtDrawsAsItsUncompressedTwin) {
  // strip350-rle8: ImageMagick's rows run on to the padded width, 352.
  for (const char* name : {"court-rle8", "court-rle8-gimp", "court-rle4-gimp", "strip350-rle8"}) {
    SCOPED_TRACE(name);
    SDL_Surface* rle = Load(std::string(name) + ".bmp", 0);
    SDL_Surface* twin = Load(std::string(name) + "-twin.bmp", 0);
    ASSERT_TRUE(rle && twin);
    EXPECT_EQ(rle->w, twin->w);
    EXPECT_EQ(rle->h, twin->h);
    std::vector<Uint32> expected;
    DrawBackground(ctx.screen, twin);
    for (int y = 0; y < twin->h; ++y)
      for (int x = 0; x < twin->w; ++x) expected.push_back(PixelAt(ctx.screen, x, y));
    // Black over the twin's picture: without this, rows the RLE file fails to draw would still
    // show the twin and count as equal.
    SDL_FillRect(ctx.screen, nullptr, 0);
    DrawBackground(ctx.screen, rle);
    std::size_t i = 0, differ = 0;
    for (int y = 0; y < twin->h; ++y)
      for (int x = 0; x < twin->w; ++x) differ += PixelAt(ctx.screen, x, y) != expected[i++];
    EXPECT_EQ(differ, 0u);
    // Not a flat picture: the twins compare something.
    EXPECT_NE(expected.front(), expected.back());
    SDL_FreeSurface(rle);
    SDL_FreeSurface(twin);
  }
}

// A real RLE file's header and palette with other data after them.
std::string WithRleData(const std::string& file, const std::string& data) {
  // The field at byte 10 says where the pixel data starts; header and palette are kept up to there
  // and the rest is replaced. Of the header just the file size at byte 2 is brought up to date.
  std::string out = file.substr(0, Le32(Bytes(file) + 10)) + data;
  PutLe32(reinterpret_cast<std::uint8_t*>(&out[2]), static_cast<std::uint32_t>(out.size()));
  return out;
}

// The same file with another width in its header.
std::string Narrowed(std::string file, std::uint32_t width) {
  // Byte 18 holds the width. The data is not touched, so its runs may now pass the new width; file
  // is a copy, and the caller's string keeps its old header.
  PutLe32(reinterpret_cast<std::uint8_t*>(&file[18]), width);
  return file;
}

TEST_F(BitmapFormatsTest, DamagedRleDataIsRefusedWithItsReason) {
  using std::string;
  const string rle8 = ReadFixture("court-rle8-gimp.bmp"), rle4 = ReadFixture("court-rle4-gimp.bmp");
  const string wide = ReadFixture("strip350-rle8.bmp");  // 350 wide, rows padded to 352, 16 high
  ASSERT_FALSE(rle8.empty() || rle4.empty() || wide.empty());
  // In RLE data a zero byte starts a code: 0 0 ends a row, 0 1 ends the bitmap. The explicit
  // length is needed because a string built from a plain literal stops at its first zero byte.
  const string eob("\0\1", 2), eol("\0\0", 2);
  string rows48;
  for (int i = 0; i < 48; ++i) rows48 += eol;
  string rows16;
  for (int i = 0; i < 16; ++i) rows16 += eol;
  // 61 pixels of 4 bits are 244 bits, and rows fill whole groups of 32 bits: 256 bits, or 64
  // pixels.
  const string rle4Width61 = Narrowed(rle4, 61);  // RLE4 rows padded to 64
  // A non-zero byte is a run length followed by its colour, 0 2 is a jump with its distances right
  // and up, and 0 with 3 or more announces that many literal pixels. Several cases sit one step
  // past the limit: runs of 0x30 and 0x11 make 48 + 17 = 65 in a row of 64, 0xFF and 0x62 make 255
  // + 98 = 353 against 352, and a jump of 0x31 goes up 49 rows where there are 48.
  const struct {
    const char* name;
    string file;
    BmpFault fault;
  } cases[] = {
      {"cut in the middle", rle8.substr(0, rle8.size() - 100), BmpFault::RleCutShort},
      {"no data at all", WithRleData(rle8, ""), BmpFault::RleCutShort},
      {"rows left when the data ends", WithRleData(rle8, eol + eol), BmpFault::RleCutShort},
      {"a jump whose distances are missing", WithRleData(rle8, string("\0\2\4", 3)), BmpFault::RleCutShort},
      {"literal pixels past the end of the data", WithRleData(rle8, string("\0\x20\1\2", 4)), BmpFault::RleCutShort},
      {"a run of 65 in a row of 64", WithRleData(rle8, string("\x41\1", 2) + eob), BmpFault::RleOutside},
      {"two runs passing the row's end", WithRleData(rle8, string("\x30\1\x11\1", 4) + eob), BmpFault::RleOutside},
      {"literal pixels passing the row's end", WithRleData(rle8, string("\x3F\1\0\3\1\1\1\0", 8) + eob),
       BmpFault::RleOutside},
      {"a jump past the right edge", WithRleData(rle8, string("\0\2\x41\0", 4) + eob), BmpFault::RleOutside},
      {"a jump above the top", WithRleData(rle8, string("\0\2\0\x31", 4) + eob), BmpFault::RleOutside},
      {"a run above the top", WithRleData(rle8, rows48 + string("\1\1", 2) + eob), BmpFault::RleOutside},
      {"an end of line above the top", WithRleData(rle8, rows48 + eol + eob), BmpFault::RleOutside},
      {"RLE4: a run of 65", WithRleData(rle4, string("\x41\x12", 2) + eob), BmpFault::RleOutside},
      {"RLE4: literal pixels past the data", WithRleData(rle4, string("\0\x40\x12", 3)), BmpFault::RleCutShort},
      {"a run of 353 in a row of 350 padded to 352", WithRleData(wide, string("\xFF\1\x62\1", 4) + eob),
       BmpFault::RleOutside},
      {"literal pixels past the padded 352", WithRleData(wide, string("\xFF\1\0\x62", 4) + string(98, '\1') + eob),
       BmpFault::RleOutside},
      {"a jump past the padded 352", WithRleData(wide, string("\xC8\1\0\2\x99\0", 6) + eob), BmpFault::RleOutside},
      {"a padded row above the top", WithRleData(wide, rows16 + string("\xFF\1\x61\1", 4) + eob), BmpFault::RleOutside},
      {"RLE4: a run of 65 in a row of 61 padded to 64", WithRleData(rle4Width61, string("\x41\x12", 2) + eob),
       BmpFault::RleOutside},
      {"a colour past the palette's 32", WithRleData(rle8, string("\2\x40", 2) + eob), BmpFault::PixelIndex},
      {"RLE8 with 4 bits a pixel",
       [&] {
         string f = rle8;
         // Byte 28 is the bit depth; the compression field still says RLE8, which needs 8.
         PutLe16(reinterpret_cast<std::uint8_t*>(&f[28]), 4);
         return f;
       }(),
       BmpFault::Compression},
      {"RLE top-down",
       [&] {
         string f = rle8;
         // Byte 22 is the height, and a negative one means rows stored top first, which the format
         // does not allow with RLE.
         PutLe32(reinterpret_cast<std::uint8_t*>(&f[22]), static_cast<std::uint32_t>(-48));
         return f;
       }(),
       BmpFault::Compression},
      {"8192 x 8192 once decoded",
       [&] {
         // One byte a pixel would make 8192 * 8192 = 67108864 bytes out of a very short file, so
         // the refusal has to come from the header's sizes.
         string f = WithRleData(rle8, eob);
         PutLe32(reinterpret_cast<std::uint8_t*>(&f[18]), 8192);
         PutLe32(reinterpret_cast<std::uint8_t*>(&f[22]), 8192);
         return f;
       }(),
       BmpFault::TooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An exact-size buffer, so that AddressSanitizer sees any read past the end.
    const std::vector<std::uint8_t> exact(c.file.begin(), c.file.end());
    const PreparedBitmap p = PrepareBitmap(exact.data(), exact.size());
    EXPECT_EQ(p.fault, c.fault);
    EXPECT_TRUE(p.converted.empty());
    EXPECT_EQ(LoadBitmapFromMemory(exact.data(), exact.size(), 1), nullptr);
  }
  // Pixels the data jumps over stay colour 0; the data may end once every row has.
  const string jumps = WithRleData(rle8, string("\0\2\2\1\1\5", 6) + rows48.substr(2));
  const PreparedBitmap jumped = PrepareBitmap(Bytes(jumps), jumps.size());
  // Stops here on a fault, since converted would then be empty and the offset read at byte 10
  // would lie outside it.
  ASSERT_EQ(jumped.fault, BmpFault::None);
  // Decoded rows are one byte a pixel, 64 bytes apart and bottom row first, so index 64 + x is row
  // 1.
  const std::uint8_t* pixels = jumped.converted.data() + Le32(jumped.converted.data() + 10);
  EXPECT_EQ(pixels[64 + 2], 5) << "the run lands at (2, 1) after the jump";
  EXPECT_EQ(pixels[64 + 1], 0);
  EXPECT_EQ(pixels[64 + 3], 0);

  // Rows that run on to the padded width load; the columns past the width are dropped.
  const struct {
    const char* name;
    string file;
    std::size_t width, stride;
    std::uint8_t last;  // the row's last pixel
  } padded[] = {
      {"RLE8, 349 of 352", WithRleData(Narrowed(wide, 349), string("\xFF\5\x61\5", 4) + rows16), 349, 352, 5},
      {"RLE8, 350 of 352", WithRleData(wide, string("\xFF\5\x61\5", 4) + rows16), 350, 352, 5},
      {"RLE8, 351 of 352", WithRleData(Narrowed(wide, 351), string("\xFF\5\x61\5", 4) + rows16), 351, 352, 5},
      {"RLE4, 61 of 64", WithRleData(rle4Width61, string("\x40\x12", 2) + rows48), 61, 64, 1},
  };
  for (const auto& c : padded) {
    SCOPED_TRACE(c.name);
    const PreparedBitmap p = PrepareBitmap(Bytes(c.file), c.file.size());
    ASSERT_EQ(p.fault, BmpFault::None);
    const std::uint8_t* row = p.converted.data() + Le32(p.converted.data() + 10);
    EXPECT_EQ(row[c.width - 1], c.last);
    // The run's data covers these columns too, yet they must come out as zero padding. For a width
    // of 349 they are 349, 350 and 351.
    for (std::size_t x = c.width; x < c.stride; ++x) EXPECT_EQ(row[x], 0) << "column " << x;
    SDL_Surface* s = LoadBitmapFromMemory(Bytes(c.file), c.file.size(), 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, static_cast<int>(c.width));
    SDL_FreeSurface(s);
  }
}

}  // namespace
