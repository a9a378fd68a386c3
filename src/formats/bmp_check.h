// Header check that keeps damaged BMP files away from SDL's loader.
#pragma once
#include <cstddef>
#include <cstdint>

// Why a file was turned away; None when the game can load it.
enum class BmpFault {
  None,
  TooShort,
  Magic,
  HeaderSize,
  Width,
  Height,
  Planes,
  BitsPerPixel,
  Compression,
  Masks,
  Palette,
  PixelOffset,
  PixelData,
  PixelIndex,
  RleOutside,   // a run or a jump of RLE data leaves the picture
  RleCutShort,  // RLE data ends before its end-of-bitmap mark
  TooLarge,     // the file, or the picture once decoded, is above the data file limit
};

// Compression field values.
namespace bmp_compression {
constexpr std::uint32_t Rgb = 0, Rle8 = 1, Rle4 = 2, Bitfields = 3;
}

// What a header says, as far as it could be read.
struct BitmapFacts {
  std::uint32_t infoSize = 0;  // 12 OS/2, 40 Windows, 56/108/124 the longer versions
  std::int64_t width = 0;
  std::int64_t height = 0;  // negative: rows stored top-down
  std::uint32_t planes = 0;
  std::uint32_t bitsPerPixel = 0;
  std::uint32_t compression = bmp_compression::Rgb;
  std::uint32_t coloursUsed = 0;  // as written; 0 means all 2^bits
  std::uint32_t pixelOffset = 0;
  std::uint32_t paletteEntrySize = 4;
};

// The largest width or height the game accepts in a bitmap.
constexpr int MaxBitmapSide = 8192;

// Checks a whole BMP file held in memory, so that nothing SDL 1.2's loader or
// a later blit trips over gets through. RLE files pass on their header alone:
// their data is checked as it is decoded. Fills facts when given.
BmpFault CheckBitmapHeader(const std::uint8_t* bytes, std::size_t size, BitmapFacts* facts = nullptr);

// Entries in the palette of a paletted bitmap (0 for deeper ones).
std::uint32_t PaletteCount(const BitmapFacts& facts);
