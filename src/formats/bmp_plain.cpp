// Any bitmap the game loads, read to its pixels and written in one plain form.
#include "formats/bmp_plain.h"

#include <algorithm>

#include "formats/bmp_convert.h"
#include "formats/le_bytes.h"

namespace {

constexpr std::size_t FileHeaderSize = 14;

// One colour channel of a 16- or 32-bit pixel: where its bits are and how far SDL shifts
// them up to fill 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int loss = 0;
};

Channel ChannelOf(std::uint32_t mask) {
  Channel c;
  c.mask = mask;
  while (((mask >> c.shift) & 1u) == 0) ++c.shift;
  int bits = 0;
  while (c.shift + bits < 32 && ((mask >> (c.shift + bits)) & 1u)) ++bits;
  c.loss = 8 - bits;
  return c;
}

std::uint8_t Widened(std::uint32_t pixel, const Channel& c) {
  return static_cast<std::uint8_t>(((pixel & c.mask) >> c.shift) << c.loss);
}

// The masks SDL gives a 16- or 32-bit file: its own defaults, or those the file holds
// right after the first 40 bytes of its header (the check placed and vetted them).
void MasksOf(const std::uint8_t* bytes, const BitmapFacts& f, Channel channels[3]) {
  std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (f.bitsPerPixel == 32) {
    masks[0] = 0xFF0000;
    masks[1] = 0x00FF00;
    masks[2] = 0x0000FF;
  }
  if (f.compression == bmp_compression::Bitfields || f.pixelOffset != FileHeaderSize + f.infoSize) {
    const std::uint8_t* at = bytes + FileHeaderSize + std::min<std::uint32_t>(f.infoSize, 40);
    const std::uint32_t read[3] = {Le32(at), Le32(at + 4), Le32(at + 8)};
    if (read[0] || read[1] || read[2]) {
      std::copy(read, read + 3, masks);
    } else if (f.bitsPerPixel == 16) {
      // No masks at all: SDL's default 16-bit format, 5-6-5.
      masks[0] = 0xF800;
      masks[1] = 0x07E0;
      masks[2] = 0x001F;
    }
  }
  for (int i = 0; i < 3; ++i) channels[i] = ChannelOf(masks[i]);
}

// Writes the file's pixels, which passed the check and need no rewriting, in the plain form.
void WritePlain(const std::uint8_t* bytes, const BitmapFacts& f, std::vector<std::uint8_t>& out) {
  const std::size_t width = static_cast<std::size_t>(f.width);
  const std::size_t height = static_cast<std::size_t>(f.height < 0 ? -f.height : f.height);
  const std::uint32_t bpp = f.bitsPerPixel;
  out.assign(PlainBitmapPixelOffset + width * height * 4, 0);
  std::uint8_t* o = out.data();
  o[0] = 'B';
  o[1] = 'M';
  PutLe32(o + 2, static_cast<std::uint32_t>(out.size()));
  PutLe32(o + 10, PlainBitmapPixelOffset);
  PutLe32(o + 14, 40);
  PutLe32(o + 18, static_cast<std::uint32_t>(width));
  PutLe32(o + 22, static_cast<std::uint32_t>(-static_cast<std::int32_t>(height)));
  PutLe16(o + 26, 1);
  PutLe16(o + 28, 32);
  PutLe32(o + 34, static_cast<std::uint32_t>(width * height * 4));

  const std::uint8_t* palette = bytes + FileHeaderSize + f.infoSize;
  Channel channels[3];
  if (bpp == 16 || bpp == 32) MasksOf(bytes, f, channels);
  const std::size_t stride = (width * bpp + 31) / 32 * 4;
  for (std::size_t row = 0; row < height; ++row) {
    const std::uint8_t* line = bytes + f.pixelOffset + (f.height < 0 ? row : height - 1 - row) * stride;
    std::uint8_t* px = o + PlainBitmapPixelOffset + row * width * 4;
    for (std::size_t x = 0; x < width; ++x, px += 4) {
      if (bpp <= 8) {
        const std::size_t perByte = 8 / bpp;
        const std::uint32_t shift = 8 - bpp * static_cast<std::uint32_t>(x % perByte + 1);
        const std::uint32_t index = (line[x / perByte] >> shift) & ((1u << bpp) - 1);
        const std::uint8_t* entry = palette + std::size_t{index} * f.paletteEntrySize;
        std::copy(entry, entry + 3, px);
      } else if (bpp == 24) {
        std::copy(line + x * 3, line + x * 3 + 3, px);
      } else {
        const std::uint32_t v = bpp == 16 ? Le16(line + x * 2) : Le32(line + x * 4);
        px[0] = Widened(v, channels[2]);
        px[1] = Widened(v, channels[1]);
        px[2] = Widened(v, channels[0]);
      }
    }
  }
}

}  // namespace

BmpFault PlainBitmap(const std::uint8_t* bytes, std::size_t size, std::vector<std::uint8_t>& out) {
  out.clear();
  const PreparedBitmap prepared = PrepareBitmap(bytes, size);
  if (prepared.fault != BmpFault::None) return prepared.fault;
  const std::uint8_t* file = prepared.change == BmpChange::None ? bytes : prepared.converted.data();
  BitmapFacts facts;
  CheckBitmapHeader(file, prepared.change == BmpChange::None ? size : prepared.converted.size(), &facts);
  WritePlain(file, facts, out);
  return BmpFault::None;
}
