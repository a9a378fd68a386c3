// The header checks: good bitmaps and sounds of every kind load, damaged ones never reach SDL.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "formats/bmp_check.h"
#include "formats/bmp_convert.h"
#include "formats/wav_check.h"
#include "formats/wav_convert.h"
#include "present/bitmap.h"
#include "present/sound.h"
#include "support/crafted_files.h"
#include "support/headless_game.h"

namespace {

// Builds bitmap and wave files in memory, runs them through the header checks and the loaders, and
// compares the verdicts with tables of expected ones. Good files come straight from MakeBmp or
// MakeWav; for the damaged ones, one table entry at a time spoils a freshly built file and names
// the fault it must give. Each case is tested twice, by the check or prepare step that reports a
// reason and by the loader that returns a surface, a chunk or null. The sound tests call
// SoundStart first, and the fixture's TearDown shuts sound down again. A last test runs the game's
// own data files through the prepare step alone.
const std::uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// Each check reads from a buffer of exactly the file's size, so that under
// AddressSanitizer a read past the end is caught, as the fuzzers catch it.
BmpFault CheckBmp(const std::string& s) {
  // A std::string keeps a zero behind its last character, so a read one byte too far would go
  // unnoticed there; the vector has no such spare byte. For an empty string data() may be null, so
  // the check must accept a null pointer with size 0.
  const std::vector<std::uint8_t> exact(s.begin(), s.end());
  return CheckBitmapHeader(exact.data(), exact.size());
}
WavFault CheckWav(const std::string& s) {
  // As in CheckBmp, the copy drops the string's closing zero, and an empty file may arrive as a
  // null pointer with size 0.
  const std::vector<std::uint8_t> exact(s.begin(), s.end());
  return CheckWaveHeader(exact.data(), exact.size());
}

// Shared by the bitmap and the sound tests, so whatever TearDown does must also suit tests that
// never called SoundStart.
class HeaderCheckTest : public GameTest {
 protected:
  // Runs after a failed ASSERT too, so a sound test that stops halfway still shuts down. Sound
  // goes first, while what GameTest set up is still in place.
  void TearDown() override {
    SoundShutdown();
    GameTest::TearDown();
  }
  // Reads one pixel of any depth from one to four bytes and returns its colour. The caller keeps x
  // and y inside the surface; nothing here checks them.
  static SDL_Color At(SDL_Surface* s, int x, int y) {
    Uint32 pixel = 0;
    // Rows are pitch bytes apart, which can be more than width times pixel size because of
    // padding, so y must be multiplied by pitch.
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    // Copies just the pixel's own bytes: a Uint32 read would run past a 24-bit pixel and could be
    // misaligned. The bytes not copied stay zero from the initialisation above.
    std::memcpy(&pixel, p, s->format->BytesPerPixel);
    SDL_Color c{};
    // Goes through the surface's format, so palette indices and packed 16-bit pixels come out as
    // plain 8-bit channels and one set of colour checks serves every case.
    SDL_GetRGB(pixel, s->format, &c.r, &c.g, &c.b);
    return c;
  }
};

// Each shape must pass the check, get the expected change and load with the right pixels. The last
// part matters for the PaletteMoved cases, where a palette taken from the wrong place would still
// load, but in wrong colours.
TEST_F(HeaderCheckTest, EveryKindOfGoodBitmapPassesAndLoadsItsPixels) {
  using C = BmpChange;
  const struct {
    const char* name;
    BmpShape shape;
    BmpChange change;  // None: SDL gets the file's own bytes
  } cases[] = {
      {"1 bit", {1, 40, false, false, 2}, C::None},
      {"1 bit, all colours", {1, 40, false, false, 0}, C::None},
      {"4 bits", {4, 40, false, false, 2}, C::None},
      {"8 bits, 2 colours", {8, 40, false, false, 2}, C::None},
      {"8 bits, 256 colours", {8, 40, false, false, 0}, C::None},
      {"16 bits 555", {16, 40, false, false, 2}, C::None},
      {"16 bits 565 bitfields", {16, 40, false, true, 2}, C::None},
      {"24 bits", {24, 40, false, false, 2}, C::None},
      {"24 bits top-down", {24, 40, true, false, 2}, C::None},
      {"32 bits", {32, 40, false, false, 2}, C::None},
      {"32 bits bitfields", {32, 40, false, true, 2}, C::None},
      {"OS/2 8 bits", {8, 12, false, false, 0}, C::None},
      {"OS/2 24 bits", {24, 12, false, false, 2}, C::None},
      {"56-byte header 16 bits bitfields", {16, 56, false, true, 2}, C::None},
      {"V4 header 24 bits", {24, 108, false, false, 2}, C::None},
      {"V5 header 32 bits bitfields", {32, 124, false, true, 2}, C::None},
      // SDL would take part of the longer header for the palette.
      {"V5 header 1 bit", {1, 124, false, false, 2}, C::PaletteMoved},
      {"V4 header 4 bits", {4, 108, false, false, 0}, C::PaletteMoved},
      {"V5 header 8 bits top-down", {8, 124, true, false, 2}, C::PaletteMoved},
      {"56-byte header 8 bits", {8, 56, false, false, 0}, C::PaletteMoved},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = MakeBmp(c.shape);
    EXPECT_EQ(CheckBmp(file), BmpFault::None);
    EXPECT_EQ(PrepareBitmap(Bytes(file), file.size()).change, c.change);
    SDL_Surface* s = LoadBitmapFromMemory(Bytes(file), file.size(), 1);
    // Fatal, because the lines below dereference the surface; the remaining cases are then
    // skipped.
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 4);
    EXPECT_EQ(s->h, 2);
    // The three pixels are red, blue and, below the first, blue. With only two rows, a picture
    // loaded upside down puts blue at the top left and fails, and so does one with red and blue
    // swapped.
    const SDL_Color topLeft = At(s, 0, 0), next = At(s, 1, 0), below = At(s, 0, 1);
    // The limits of 200 and 50 leave room for 5-bit channels, whose full value 31 may widen to 248
    // or 255. The int casts make the message print numbers, since Uint8 would print as characters.
    EXPECT_TRUE(topLeft.r > 200 && topLeft.b < 50) << int(topLeft.r) << "," << int(topLeft.b);
    EXPECT_TRUE(next.b > 200 && next.r < 50) << int(next.r) << "," << int(next.g) << "," << int(next.b);
    EXPECT_TRUE(below.b > 200 && below.r < 50) << int(below.r) << "," << int(below.b);
    // The surface belongs to the caller, so each turn of the loop frees its own.
    SDL_FreeSurface(s);
  }
}

// Each entry spoils one thing in a good file, so the expected fault also pins which check speaks
// first. Height 8193 is a Height fault, for example, while 8192 passes that limit and fails as
// PixelData, because the file holds two rows only.
TEST_F(HeaderCheckTest, DamagedBitmapsAreTurnedAwayBeforeSdl) {
  using bmp_at::Masks;
  // These shapes also appear in the table of good bitmaps, so a refusal comes from the damage and
  // not from the shape.
  const BmpShape rgb24{}, pal8{8, 40, false, false, 2}, pal1{1, 40, false, false, 2}, bf16{16, 40, false, true, 2};
  const struct {
    const char* name;
    BmpShape shape;
    // Edits the file in place and may shorten or lengthen it.
    std::function<void(std::string&)> damage;
    BmpFault fault;
  } cases[] = {
      {"empty", rgb24, [](std::string& f) { f.clear(); }, BmpFault::TooShort},
      {"17 bytes", rgb24, [](std::string& f) { f.resize(17); }, BmpFault::TooShort},
      {"header cut short", rgb24, [](std::string& f) { f.resize(40); }, BmpFault::TooShort},
      // Found by the fuzzer: the header's fields were read before its length was checked.
      {"30 bytes of a 40-byte header", rgb24, [](std::string& f) { f.resize(30); }, BmpFault::TooShort},
      {"magic BA", rgb24, [](std::string& f) { f[1] = 'A'; }, BmpFault::Magic},
      {"header size 0", rgb24, [](std::string& f) { Put32(f, bmp_at::InfoSize, 0); }, BmpFault::HeaderSize},
      {"header size 64", rgb24, [](std::string& f) { Put32(f, bmp_at::InfoSize, 64); }, BmpFault::HeaderSize},
      {"header size past the end", rgb24,
       [](std::string& f) {
         // 124 is an accepted header size, so the fault must come from the length: 14 bytes of
         // file header plus 124 make 138, and the file has 100.
         Put32(f, bmp_at::InfoSize, 124);
         f.resize(100);
       },
       BmpFault::TooShort},
      {"width 0", rgb24, [](std::string& f) { Put32(f, bmp_at::Width, 0); }, BmpFault::Width},
      {"width -4", rgb24, [](std::string& f) { Put32(f, bmp_at::Width, static_cast<std::uint32_t>(-4)); },
       BmpFault::Width},
      {"width 8193", rgb24, [](std::string& f) { Put32(f, bmp_at::Width, 8193); }, BmpFault::Width},
      {"width INT_MIN", rgb24, [](std::string& f) { Put32(f, bmp_at::Width, 0x80000000u); }, BmpFault::Width},
      {"height 0", rgb24, [](std::string& f) { Put32(f, bmp_at::Height, 0); }, BmpFault::Height},
      {"height INT_MIN", rgb24, [](std::string& f) { Put32(f, bmp_at::Height, 0x80000000u); }, BmpFault::Height},
      {"height 8193", rgb24, [](std::string& f) { Put32(f, bmp_at::Height, 8193); }, BmpFault::Height},
      {"height -8193", rgb24, [](std::string& f) { Put32(f, bmp_at::Height, static_cast<std::uint32_t>(-8193)); },
       BmpFault::Height},
      {"planes 0", rgb24, [](std::string& f) { Put16(f, bmp_at::Planes, 0); }, BmpFault::Planes},
      {"planes 2", rgb24, [](std::string& f) { Put16(f, bmp_at::Planes, 2); }, BmpFault::Planes},
      {"0 bits", rgb24, [](std::string& f) { Put16(f, bmp_at::BitsPerPixel, 0); }, BmpFault::BitsPerPixel},
      {"2 bits", rgb24, [](std::string& f) { Put16(f, bmp_at::BitsPerPixel, 2); }, BmpFault::BitsPerPixel},
      {"15 bits", rgb24, [](std::string& f) { Put16(f, bmp_at::BitsPerPixel, 15); }, BmpFault::BitsPerPixel},
      {"64 bits", rgb24, [](std::string& f) { Put16(f, bmp_at::BitsPerPixel, 64); }, BmpFault::BitsPerPixel},
      // Plain rows read as RLE8: the first pairs end two lines, then a run starts above the top.
      {"RLE8 over plain rows", pal8, [](std::string& f) { Put32(f, bmp_at::Compression, 1); }, BmpFault::RleOutside},
      {"RLE4 at 8 bits", pal8, [](std::string& f) { Put32(f, bmp_at::Compression, 2); }, BmpFault::Compression},
      {"JPEG", rgb24, [](std::string& f) { Put32(f, bmp_at::Compression, 4); }, BmpFault::Compression},
      {"bitfields at 24 bits", rgb24, [](std::string& f) { Put32(f, bmp_at::Compression, 3); }, BmpFault::Compression},
      {"mask with a hole", bf16, [](std::string& f) { Put32(f, Masks, 0xF00F); }, BmpFault::Masks},
      {"mask 10 bits wide", bf16,
       [](std::string& f) {
         // 0xFFC0 covers bits 6 to 15, ten bits in one unbroken run. The green mask would overlap
         // it, so it moves to bit 5 (0x20), which leaves the width as the only thing wrong.
         Put32(f, Masks, 0xFFC0);
         Put32(f, Masks + 4, 0x20);
       },
       BmpFault::Masks},
      {"mask past 16 bits", bf16, [](std::string& f) { Put32(f, Masks, 0xF80000); }, BmpFault::Masks},
      {"masks overlap", bf16, [](std::string& f) { Put32(f, Masks + 4, 0x1F); }, BmpFault::Masks},
      {"one mask 0", bf16, [](std::string& f) { Put32(f, Masks + 4, 0); }, BmpFault::Masks},
      {"masks past the end", bf16, [](std::string& f) { f.resize(60); }, BmpFault::Masks},
      {"257 colours", pal8, [](std::string& f) { Put32(f, bmp_at::ColoursUsed, 257); }, BmpFault::Palette},
      {"3 colours at 1 bit", pal1, [](std::string& f) { Put32(f, bmp_at::ColoursUsed, 3); }, BmpFault::Palette},
      {"palette past the end", pal8, [](std::string& f) { Put32(f, bmp_at::ColoursUsed, 200); }, BmpFault::Palette},
      {"pixels inside the header", rgb24, [](std::string& f) { Put32(f, bmp_at::PixelOffset, 20); },
       BmpFault::PixelOffset},
      {"pixels past the end", rgb24, [](std::string& f) { Put32(f, bmp_at::PixelOffset, 0x7FFFFFF0); },
       BmpFault::PixelOffset},
      {"last row one byte short", rgb24, [](std::string& f) { f.pop_back(); }, BmpFault::PixelData},
      {"rows for 8192 lines", rgb24, [](std::string& f) { Put32(f, bmp_at::Height, 8192); }, BmpFault::PixelData},
      {"index past the palette", pal8, [](std::string& f) { f[f.size() - 1] = 2; }, BmpFault::PixelIndex},
      {"index 255 of 1 colour",
       {8, 40, false, false, 1},
       [](std::string& f) { f[f.size() - 2] = '\xFF'; },
       BmpFault::PixelIndex},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so no damage carries over to the next.
    std::string file = MakeBmp(c.shape);
    c.damage(file);
    // Copied after the damage, so that the buffer has the damaged length and both calls below read
    // from it.
    const std::vector<std::uint8_t> exact(file.begin(), file.end());
    // The fault shows that the prepare step refused the file and why. The null from the loader
    // alone would not tell that apart from a refusal by SDL.
    EXPECT_EQ(PrepareBitmap(exact.data(), exact.size()).fault, c.fault);
    EXPECT_EQ(LoadBitmapFromMemory(exact.data(), exact.size(), 1), nullptr);
  }
}

// Covers the sounds SDL takes as they are and those converted first. In the table 11025, 22050 and
// 44100 Hz pass unchanged at 8 or 16 bits, while other rates and depths are converted. 8000 and
// 192000 Hz are the ends of the accepted range: the next test has 7999 and 192001 refused.
TEST_F(HeaderCheckTest, EveryKindOfGoodSoundPassesAndLoads) {
  ASSERT_EQ(SoundStart(), 0);
  WavShape float32{1, 22050, 32};
  // Format tag 3 is IEEE float. At 32 bits only this tag tells float samples from the integer ones
  // in the case before it.
  float32.encoding = 3;
  WavShape extensible24{2, 96000, 24};
  extensible24.extensible = true;
  WavShape padded{};
  // Rate and depth stay at the defaults, which the first case passes unchanged, so the conversion
  // expected here is due to the extra chunk alone.
  padded.paddedChunkFirst = true;
  const struct {
    const char* name;
    WavShape shape;
    bool converted;  // false: SDL gets the file's own bytes
  } cases[] = {
      {"16 bits mono 22050", {}, false},
      {"8 bits mono", {1, 22050, 8}, false},
      {"16 bits stereo 44100", {2, 44100, 16}, false},
      {"11025 Hz", {1, 11025, 16}, false},
      {"18-byte format", {1, 22050, 16, 64, 18}, false},
      {"LIST before the format", {1, 22050, 16, 64, 16, true}, false},
      {"a chunk before the data", {1, 22050, 16, 64, 16, false, true}, false},
      // SDL would play these at the wrong pitch, or not at all.
      {"8000 Hz", {1, 8000, 16}, true},
      {"48000 Hz", {1, 48000, 16}, true},
      {"8 bits 32000 Hz", {1, 32000, 8}, true},
      {"88200 Hz", {1, 88200, 16}, true},
      {"192000 Hz stereo", {2, 192000, 16}, true},
      {"24 bits", {1, 22050, 24}, true},
      {"32 bits", {2, 22050, 32}, true},
      {"32-bit float", float32, true},
      {"extensible 24 bits 96000 Hz", extensible24, true},
      {"a padded chunk before the format", padded, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = MakeWav(c.shape);
    EXPECT_EQ(CheckWav(file), WavFault::None);
    // The output rate and channel count are given by hand here, while LoadSoundFromMemory is given
    // none; both should mean the mixer's 22050 Hz mono, which the length check below also assumes.
    const PreparedSound p = PrepareSound(Bytes(file), file.size(), {22050, 1});
    EXPECT_EQ(p.fault, WavFault::None);
    EXPECT_EQ(p.converted, c.converted);
    // alen counts bytes, two to a mono 16-bit frame, hence the division by 2 below. At 8000 Hz the
    // 64 frames become 176.4, at 44100 Hz 32 and at 192000 Hz 7.35; the 1.5 allows for rounding
    // and for the resampler's ends.
    Mix_Chunk* chunk = LoadSoundFromMemory(Bytes(file), file.size());
    ASSERT_NE(chunk, nullptr);
    // 64 frames at the file's rate, at the mixer's 22050 Hz mono 16 bits.
    EXPECT_NEAR(chunk->alen / 2.0, 64.0 * 22050 / c.shape.rate, 1.5);
    // Freed inside the loop, before TearDown shuts sound down.
    Mix_FreeChunk(chunk);
  }
}

TEST_F(HeaderCheckTest, DamagedSoundsAreTurnedAwayBeforeTheMixer) {
  // Without a running mixer a null chunk could come from that and would say nothing about the
  // file.
  ASSERT_EQ(SoundStart(), 0);
  const struct {
    const char* name;
    // Takes a copy and returns the damaged file, unlike the bitmap table's in-place edits, so
    // helpers such as WithRate that return a new string fit in directly.
    std::function<std::string(std::string)> damage;
    WavFault fault;
  } cases[] = {
      {"empty", [](std::string) { return std::string(); }, WavFault::TooShort},
      {"11 bytes", [](std::string f) { return f.substr(0, 11); }, WavFault::TooShort},
      {"not RIFF",
       [](std::string f) {
         f[0] = 'X';
         return f;
       },
       WavFault::Riff},
      {"not WAVE",
       [](std::string f) {
         // The form type follows the 4-byte tag and the 4-byte size, hence offset 8. It shares its
         // fault with a wrong RIFF tag.
         f[8] = 'X';
         return f;
       },
       WavFault::Riff},
      {"RIFF size past the end",
       [](std::string f) {
         // Adding the 8 bytes of the chunk header to this in 32 bits would wrap round to 7 and
         // look like a small file.
         Put32(f, wav_at::RiffSize, 0xFFFFFFFF);
         return f;
       },
       WavFault::Chunk},
      {"format past the end",
       [](std::string f) {
         Put32(f, wav_at::FormatLength, 0x7FFFFFFF);
         return f;
       },
       WavFault::Chunk},
      {"format 14 bytes",
       [](std::string f) {
         // The length stays inside the file, so this is not a Chunk fault: 14 bytes end just
         // before the bits-per-sample field, which needs 16.
         Put32(f, wav_at::FormatLength, 14);
         return f;
       },
       WavFault::TooShort},
      {"data before the format",
       [](std::string f) {
         // Offset 12 is the first chunk's tag, right after the RIFF header. Renaming it makes a
         // data chunk turn up before any format.
         f.replace(12, 4, "data");
         return f;
       },
       WavFault::NoFormat},
      {"only a header",
       [](std::string f) {
         f.resize(12);
         // The RIFF size leaves out the first 8 bytes, so a 12-byte file says 4. With the old size
         // it would claim more than is there.
         Put32(f, wav_at::RiffSize, 4);
         return f;
       },
       WavFault::NoFormat},
      {"MS-ADPCM",
       [](std::string f) {
         Put16(f, wav_at::Encoding, 2);
         return f;
       },
       WavFault::Encoding},
      {"IMA-ADPCM", [](std::string f) { return AsImaAdpcm(f); }, WavFault::Encoding},
      {"float at 16 bits",
       [](std::string f) {
         Put16(f, wav_at::Encoding, 3);
         return f;
       },
       WavFault::Bits},
      {"extensible in a 16-byte format",
       [](std::string f) {
         // The extensible tag keeps the real encoding in an extension behind the first 16 bytes,
         // and this format chunk ends at 16.
         Put16(f, wav_at::Encoding, 0xFFFE);
         return f;
       },
       WavFault::Extension},
      {"0 channels", [](std::string f) { return WithChannels(f, 0); }, WavFault::Channels},
      {"3 channels", [](std::string f) { return WithChannels(f, 3); }, WavFault::Channels},
      {"rate 0", [](std::string f) { return WithRate(f, 0); }, WavFault::Rate},
      {"rate 1", [](std::string f) { return WithRate(f, 1); }, WavFault::Rate},
      {"rate 7999", [](std::string f) { return WithRate(f, 7999); }, WavFault::Rate},
      {"rate 192001", [](std::string f) { return WithRate(f, 192001); }, WavFault::Rate},
      {"rate 0x7fffffff", [](std::string f) { return WithRate(f, 0x7FFFFFFF); }, WavFault::Rate},
      {"0 bits",
       [](std::string f) {
         Put16(f, wav_at::Bits, 0);
         return f;
       },
       WavFault::Bits},
      {"12 bits",
       [](std::string f) {
         Put16(f, wav_at::Bits, 12);
         return f;
       },
       WavFault::Bits},
      {"24 bits in 2-byte frames",
       [](std::string f) {
         // 24 bits are accepted in themselves, but a mono frame then takes 3 bytes while the block
         // align still says 2.
         Put16(f, wav_at::Bits, 24);
         return f;
       },
       WavFault::BlockAlign},
      {"block align 4 at mono 16 bits",
       [](std::string f) {
         Put16(f, wav_at::BlockAlign, 4);
         return f;
       },
       WavFault::BlockAlign},
      {"byte rate off by one",
       [](std::string f) {
         // 22050 frames of 2 bytes make 44100 bytes a second, so even one byte more is refused.
         Put32(f, wav_at::ByteRate, 44101);
         return f;
       },
       WavFault::ByteRate},
      {"data past the end",
       [](std::string f) {
         Put32(f, wav_at::DataLength, 0x7FFFFFFF);
         return f;
       },
       WavFault::Chunk},
      {"data length 0xFFFFFFFF",
       [](std::string f) {
         // In 32 bits, rounding this odd length up to an even one would wrap to 0, and adding it
         // to an offset would step back by one.
         Put32(f, wav_at::DataLength, 0xFFFFFFFF);
         return f;
       },
       WavFault::Chunk},
      {"no data chunk",
       [](std::string f) {
         f.resize(wav_at::DataTag);
         // 4 bytes of WAVE tag, 8 of chunk header and 16 of format make 28. The size must agree
         // with the shortened file, or the case would not get as far as NoData.
         Put32(f, wav_at::RiffSize, 28);
         return f;
       },
       WavFault::NoData},
      {"half a chunk header",
       [](std::string f) {
         // Leaves 5 of the 8 bytes of a chunk header: the data tag and one byte of its length. The
         // RIFF size below is set to match, so only the missing rest of the header is wrong.
         f.resize(wav_at::DataTag + 5);
         Put32(f, wav_at::RiffSize, wav_at::DataTag + 5 - 8);
         return f;
       },
       WavFault::NoData},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = c.damage(MakeWav({}));
    EXPECT_EQ(CheckWav(file), c.fault);
    // CheckWav makes its own exact copy; the loader needs one too, so that reads past the end show
    // there as well.
    const std::vector<std::uint8_t> exact(file.begin(), file.end());
    EXPECT_EQ(LoadSoundFromMemory(exact.data(), exact.size()), nullptr);
  }
}

// What loaded right before reaches SDL byte for byte: the golden traces and the
// end-to-end pictures and sounds stay as they were.
TEST_F(HeaderCheckTest, TheGameDataFilesPassAndReachSdlAsTheyAre) {
  for (const char* name : {"fondoA.bmp", "fondoB.bmp", "pelota.bmp", "personaje_1.bmp", "personaje_2.bmp", "fuente.bmp",
                           "andar.wav", "fallo.wav", "fintiempo.wav", "cabezazo.wav", "fallo2.wav", "comienzo.wav"}) {
    SCOPED_TRACE(name);
    // Binary mode, since text mode may translate line endings on some platforms and change the
    // bytes.
    std::ifstream in(data.file(name), std::ios::binary);
    // The extra parentheses round the first argument keep this from being parsed as a function
    // declaration.
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that is missing or cannot be opened also reads as empty, so this stops the test
    // before the header checks blame the contents.
    ASSERT_FALSE(file.empty());
    if (std::string(name).find(".bmp") != std::string::npos) {
      const PreparedBitmap p = PrepareBitmap(Bytes(file), file.size());
      EXPECT_EQ(p.fault, BmpFault::None);
      EXPECT_EQ(p.change, BmpChange::None);
      // For bitmaps converted holds the new bytes and must be empty; for sounds it is a flag, and
      // bytes holds the data.
      EXPECT_TRUE(p.converted.empty());
    } else {
      const PreparedSound p = PrepareSound(Bytes(file), file.size(), {22050, 1});
      EXPECT_EQ(p.fault, WavFault::None);
      EXPECT_FALSE(p.converted);
      EXPECT_TRUE(p.bytes.empty());
    }
  }
}

}  // namespace
