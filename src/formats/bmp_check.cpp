// Header check that keeps damaged BMP files away from SDL's loader.
#include "formats/bmp_check.h"

#include "formats/le_bytes.h"

namespace {

using namespace bmp_compression;

constexpr std::uint32_t FileHeaderSize = 14;

bool KnownInfoSize(std::uint32_t s) { return s == 12 || s == 40 || s == 56 || s == 108 || s == 124; }

bool KnownDepth(std::uint32_t b) { return b == 1 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32; }

// SDL reads a 12-byte (OS/2) header with unsigned 16-bit sizes and no
// compression field; every longer header as the 40-byte Windows one.
BitmapFacts ReadHeader(const std::uint8_t* bytes) {
  BitmapFacts h;
  h.pixelOffset = Le32(bytes + 10);
  h.infoSize = Le32(bytes + 14);
  const std::uint8_t* info = bytes + FileHeaderSize;
  if (h.infoSize == 12) {
    h.width = Le16(info + 4);
    h.height = Le16(info + 6);
    h.planes = Le16(info + 8);
    h.bitsPerPixel = Le16(info + 10);
    h.paletteEntrySize = 3;
  } else {
    h.width = static_cast<std::int32_t>(Le32(info + 4));
    h.height = static_cast<std::int32_t>(Le32(info + 8));
    h.planes = Le16(info + 12);
    h.bitsPerPixel = Le16(info + 14);
    h.compression = Le32(info + 16);
    h.coloursUsed = Le32(info + 32);
  }
  return h;
}

// SDL takes a mask's width as the bits it keeps of an 8-bit channel: a
// channel wider than 8 bits, or a mask with holes, gives it nonsense shifts.
bool SaneMask(std::uint32_t mask, std::uint32_t bitsPerPixel) {
  if (mask == 0) return false;
  if (bitsPerPixel < 32 && (mask >> bitsPerPixel) != 0) return false;
  while ((mask & 1u) == 0) mask >>= 1;
  int width = 0;
  while (mask & 1u) {
    mask >>= 1;
    ++width;
  }
  return mask == 0 && width <= 8;
}

bool SaneMasks(const std::uint8_t* at, std::uint32_t bitsPerPixel) {
  const std::uint32_t r = Le32(at), g = Le32(at + 4), b = Le32(at + 8);
  // No masks at all: SDL falls back to its own defaults.
  if (r == 0 && g == 0 && b == 0) return true;
  return SaneMask(r, bitsPerPixel) && SaneMask(g, bitsPerPixel) && SaneMask(b, bitsPerPixel) && (r & g) == 0 &&
         (r & b) == 0 && (g & b) == 0;
}

// SDL maps a palette index through a table of only coloursUsed entries, so
// a larger index would read past it when the bitmap is converted or blitted.
bool IndicesInPalette(const std::uint8_t* pixels, const BitmapFacts& h, std::int64_t stride, std::int64_t rows) {
  const std::uint32_t bpp = h.bitsPerPixel;
  const std::uint32_t perByte = 8 / bpp;
  const std::uint32_t low = (1u << bpp) - 1;
  for (std::int64_t row = 0; row < rows; ++row) {
    const std::uint8_t* line = pixels + row * stride;
    for (std::int64_t x = 0; x < h.width; ++x) {
      const std::uint8_t byte = line[x / perByte];
      const std::uint32_t shift = 8 - bpp * (static_cast<std::uint32_t>(x % perByte) + 1);
      if (((byte >> shift) & low) >= h.coloursUsed) return false;
    }
  }
  return true;
}

}  // namespace

std::uint32_t PaletteCount(const BitmapFacts& facts) {
  if (facts.bitsPerPixel > 8) return 0;
  return facts.coloursUsed ? facts.coloursUsed : 1u << facts.bitsPerPixel;
}

BmpFault CheckBitmapHeader(const std::uint8_t* bytes, std::size_t size, BitmapFacts* facts) {
  if (size < FileHeaderSize + 4) return BmpFault::TooShort;
  if (bytes[0] != 'B' || bytes[1] != 'M') return BmpFault::Magic;
  const std::uint32_t infoSize = Le32(bytes + FileHeaderSize);
  if (facts) facts->infoSize = infoSize;
  if (!KnownInfoSize(infoSize)) return BmpFault::HeaderSize;
  if (size < FileHeaderSize + infoSize) return BmpFault::TooShort;
  const BitmapFacts h = ReadHeader(bytes);
  if (facts) *facts = h;
  if (h.width <= 0 || h.width > MaxBitmapSide) return BmpFault::Width;
  // A negative height is a top-down bitmap; INT_MIN has no positive twin.
  if (h.height == 0 || h.height < -MaxBitmapSide || h.height > MaxBitmapSide) return BmpFault::Height;
  if (h.planes != 1) return BmpFault::Planes;
  if (!KnownDepth(h.bitsPerPixel)) return BmpFault::BitsPerPixel;
  const bool wide = h.bitsPerPixel == 16 || h.bitsPerPixel == 32;
  // Run-length data is stored bottom-up only.
  const bool rle = ((h.compression == Rle8 && h.bitsPerPixel == 8) || (h.compression == Rle4 && h.bitsPerPixel == 4)) &&
                   h.height > 0;
  if (h.compression != Rgb && !(h.compression == Bitfields && wide) && !rle) return BmpFault::Compression;

  std::uint64_t tableEnd = FileHeaderSize + h.infoSize;
  // SDL reads masks for bitfields, and for plain 16/32-bit files whose pixels
  // do not follow the header directly. It reads them right after the fields
  // it knows, which for the longer headers is where those headers keep them.
  if (wide && (h.compression == Bitfields || h.pixelOffset != tableEnd)) {
    const std::uint64_t masksAt = FileHeaderSize + (h.infoSize < 40 ? h.infoSize : 40);
    if (masksAt + 12 > size) return BmpFault::Masks;
    if (!SaneMasks(bytes + masksAt, h.bitsPerPixel)) return BmpFault::Masks;
    if (masksAt + 12 > tableEnd) tableEnd = masksAt + 12;
  }
  if (h.bitsPerPixel <= 8) {
    if (h.coloursUsed > 1u << h.bitsPerPixel) return BmpFault::Palette;
    tableEnd += std::uint64_t{PaletteCount(h)} * h.paletteEntrySize;
  }
  if (tableEnd > size) return BmpFault::Palette;
  if (h.pixelOffset < tableEnd || h.pixelOffset > size) return BmpFault::PixelOffset;
  if (rle) return BmpFault::None;

  const std::int64_t stride = (h.width * h.bitsPerPixel + 31) / 32 * 4;
  const std::int64_t rows = h.height < 0 ? -h.height : h.height;
  if (static_cast<std::uint64_t>(stride * rows) > size - h.pixelOffset) return BmpFault::PixelData;
  if (h.bitsPerPixel <= 8 && h.coloursUsed != 0 && h.coloursUsed < (1u << h.bitsPerPixel) &&
      !IndicesInPalette(bytes + h.pixelOffset, h, stride, rows))
    return BmpFault::PixelIndex;
  return BmpFault::None;
}
