// Every bitmap the game accepts, read to its plain form by the game's own code, gives the
// pixels SDL 1.2 gives the desktop; SDL reads the plain form to the same pixels.
#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "assets/data_files.h"
#include "formats/bmp_convert.h"
#include "formats/bmp_plain.h"
#include "formats/le_bytes.h"
#include "support/crafted_files.h"
#include "support/headless_game.h"
#include "support/tool_files.h"

namespace {

using PlainBitmapTest = GameTest;

// A picture as red, green, blue bytes, rows top first.
struct Rgb {
  int w = 0, h = 0;
  std::vector<std::uint8_t> px;
};

// What SDL's loader and a blit to 8 bits a channel make of a file: the desktop's reading.
Rgb ReadBySdl(const std::uint8_t* bytes, std::size_t size) {
  Rgb out;
  SDL_Surface* loaded = SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes, static_cast<int>(size)), 1);
  if (!loaded) return out;
  SDL_Surface* format = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  SDL_Surface* s = SDL_ConvertSurface(loaded, format->format, SDL_SWSURFACE);
  SDL_FreeSurface(loaded);
  SDL_FreeSurface(format);
  if (!s) return out;
  out.w = s->w;
  out.h = s->h;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      const Uint32 p = static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x];
      out.px.insert(out.px.end(), {Uint8(p >> 16), Uint8(p >> 8), Uint8(p)});
    }
  SDL_FreeSurface(s);
  return out;
}

// The desktop's way in: SDL gets the file, or the rewritten one where SDL would misread it.
Rgb ReadAsTheDesktop(const std::string& file) {
  const PreparedBitmap p = PrepareBitmap(Bytes(file), file.size());
  if (p.fault != BmpFault::None) return {};
  return p.change == BmpChange::None ? ReadBySdl(Bytes(file), file.size())
                                     : ReadBySdl(p.converted.data(), p.converted.size());
}

Rgb ReadPlain(const std::vector<std::uint8_t>& plain) {
  Rgb out;
  out.w = static_cast<int>(Le32(plain.data() + 18));
  out.h = -static_cast<std::int32_t>(Le32(plain.data() + 22));
  for (std::size_t at = PlainBitmapPixelOffset; at + 4 <= plain.size(); at += 4)
    out.px.insert(out.px.end(), {plain[at + 2], plain[at + 1], plain[at]});
  return out;
}

void ExpectPlainAsSdl(const std::string& file) {
  std::vector<std::uint8_t> plain;
  ASSERT_EQ(PlainBitmap(Bytes(file), file.size(), plain), BmpFault::None);
  // The one plain form: its header, and nothing after the pixels.
  ASSERT_GE(plain.size(), PlainBitmapPixelOffset);
  EXPECT_EQ(CheckBitmapHeader(plain.data(), plain.size()), BmpFault::None);
  EXPECT_EQ(Le32(plain.data() + 10), PlainBitmapPixelOffset);
  EXPECT_EQ(Le32(plain.data() + 14), 40u);
  EXPECT_EQ(Le16(plain.data() + 28), 32u);
  EXPECT_EQ(Le32(plain.data() + 30), bmp_compression::Rgb);
  const Rgb sdl = ReadAsTheDesktop(file), ours = ReadPlain(plain);
  ASSERT_GT(sdl.w, 0);
  EXPECT_EQ(plain.size(), PlainBitmapPixelOffset + std::size_t(sdl.w) * std::size_t(sdl.h) * 4);
  EXPECT_EQ(ours.w, sdl.w);
  EXPECT_EQ(ours.h, sdl.h);
  EXPECT_TRUE(ours.px == sdl.px) << "the plain form's pixels differ from SDL's";
  const Rgb again = ReadBySdl(plain.data(), plain.size());
  EXPECT_EQ(again.w, sdl.w);
  EXPECT_TRUE(again.px == sdl.px) << "SDL reads the plain form to other pixels";
}

TEST_F(PlainBitmapTest, TheGamesPicturesReadAsSdlReadsThem) {
  for (int n = 0; n < BitmapFileCount; ++n) {
    const std::string path = std::string(PARVONA_SOURCE_DIR) + "/" + DataFileAt(n).path;
    SCOPED_TRACE(path);
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(file.empty());
    ExpectPlainAsSdl(file);
  }
}

TEST_F(PlainBitmapTest, FilesOfRealToolsReadAsSdlReadsThem) {
  for (const char* name :
       {"sprite-pal8-v5.bmp", "sprite-pal4-v5.bmp", "court-rle8.bmp", "court-rle8-twin.bmp", "court-rle8-gimp.bmp",
        "court-rle4-gimp.bmp", "strip350-rle8.bmp", "strip350-rle8-twin.bmp", "court-rle8-gimp-twin.bmp",
        "court-rle4-gimp-twin.bmp", "sprite-24-twin.bmp", "v5-24bit.bmp", "os2-24bit.bmp", "rgb565.bmp"}) {
    SCOPED_TRACE(name);
    ExpectPlainAsSdl(ReadFixture(name));
  }
}

// Every depth and header, with pixels of seeded noise, and masks SDL takes from the file.
TEST_F(PlainBitmapTest, EveryKindOfHeaderAndDepthReadsAsSdlReadsIt) {
  struct Case {
    const char* name;
    BmpShape shape;
    std::uint32_t compression;  // written over the shape's
    std::uint32_t masks[3];     // written after the first 40 bytes when any is non-zero
  };
  const Case cases[] = {
      {"1 bit", {1, 40, false, false, 0}, 0, {}},
      {"4 bits", {4, 40, false, false, 0}, 0, {}},
      {"8 bits", {8, 40, false, false, 0}, 0, {}},
      {"OS/2 4 bits", {4, 12, false, false, 0}, 0, {}},
      {"OS/2 8 bits", {8, 12, false, false, 0}, 0, {}},
      {"16 bits 555", {16, 40, false, false, 0}, 0, {}},
      {"16 bits bitfields 565", {16, 40, false, true, 0}, 3, {}},
      {"16 bits bitfields 444", {16, 40, false, true, 0}, 3, {0x0F00, 0x00F0, 0x000F}},
      {"16 bits, masks before a gap", {16, 40, false, true, 0}, 0, {0x7C00, 0x03E0, 0x001F}},
      {"56-byte header 16 bits bitfields", {16, 56, false, true, 0}, 3, {}},
      {"24 bits", {24, 40, false, false, 0}, 0, {}},
      {"24 bits top-down", {24, 40, true, false, 0}, 0, {}},
      {"OS/2 24 bits", {24, 12, false, false, 0}, 0, {}},
      {"V4 header 24 bits", {24, 108, false, false, 0}, 0, {}},
      {"32 bits", {32, 40, false, false, 0}, 0, {}},
      {"32 bits bitfields", {32, 40, false, true, 0}, 3, {}},
      {"32 bits bitfields, blue high", {32, 40, false, true, 0}, 3, {0x0000FF, 0x00FF00, 0xFF0000}},
      {"32 bits bitfields 5-6-5 inside", {32, 40, false, true, 0}, 3, {0xF800, 0x07E0, 0x001F}},
      {"V5 header 32 bits bitfields", {32, 124, false, true, 0}, 3, {}},
      {"V5 header 1 bit", {1, 124, false, false, 0}, 0, {}},
      {"V4 header 4 bits", {4, 108, false, false, 0}, 0, {}},
      {"V5 header 8 bits top-down", {8, 124, true, false, 0}, 0, {}},
      {"8 bits, 2 colours", {8, 40, false, false, 2}, 0, {}},
  };
  std::mt19937 noise(1871);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = MakeBmp(c.shape);
    if (c.shape.infoSize != 12) Put32(file, bmp_at::Compression, c.compression);
    if (c.masks[0] || c.masks[1] || c.masks[2])
      for (int i = 0; i < 3; ++i) Put32(file, bmp_at::Masks + 4 * i, c.masks[i]);
    // Noise everywhere but in the indices of a palette shorter than its depth allows.
    if (c.shape.bitsPerPixel > 8 || c.shape.coloursUsed == 0)
      for (std::size_t at = Le32(Bytes(file) + 10); at < file.size(); ++at) file[at] = static_cast<char>(noise());
    ASSERT_EQ(CheckBitmapHeader(Bytes(file), file.size()), BmpFault::None);
    ExpectPlainAsSdl(file);
  }
}

// SDL takes a 16- or 32-bit file without masks for its own default format.
TEST_F(PlainBitmapTest, FilesWithoutMasksTakeSdlsDefaults) {
  for (int bpp : {16, 32})
    for (std::uint32_t compression : {0u, 3u}) {
      SCOPED_TRACE(std::to_string(bpp) + " bits, compression " + std::to_string(compression));
      std::string file = MakeBmp({bpp, 40, false, true, 0});
      Put32(file, bmp_at::Compression, compression);
      for (int i = 0; i < 3; ++i) Put32(file, bmp_at::Masks + 4 * i, 0);
      std::mt19937 noise(static_cast<unsigned>(bpp + compression));
      for (std::size_t at = Le32(Bytes(file) + 10); at < file.size(); ++at) file[at] = static_cast<char>(noise());
      ExpectPlainAsSdl(file);
    }
}

TEST_F(PlainBitmapTest, FilesTheGameTurnsAwayGiveNothing) {
  std::vector<std::uint8_t> plain{1, 2, 3};
  std::string file = MakeBmp({});
  file[1] = 'A';
  EXPECT_EQ(PlainBitmap(Bytes(file), file.size(), plain), BmpFault::Magic);
  EXPECT_TRUE(plain.empty());
  file = ReadFixture("court-rle8.bmp");
  file.resize(file.size() - 8);
  EXPECT_EQ(PlainBitmap(Bytes(file), file.size(), plain), BmpFault::RleCutShort);
  EXPECT_TRUE(plain.empty());
}

}  // namespace
