// Bitmaps SDL 1.2 misreads or cannot read, rewritten in memory as plain ones it reads right.
#include "present/bmp_convert.h"

#include <algorithm>

#include "present/data_file.h"
#include "present/le_bytes.h"

namespace {

using namespace bmp_compression;

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t PlainInfoSize = 40;

// Room for a file with the 40-byte header, a palette and rowBytes of pixels;
// false when that file would pass the data file limit.
bool StartPlainFile(const std::uint8_t* bytes, const BitmapFacts& f, std::uint32_t bitsPerPixel, std::size_t rowBytes,
                    std::vector<std::uint8_t>& out) {
  const std::uint32_t colours = PaletteCount(f);
  const std::size_t pixelOffset = FileHeaderSize + PlainInfoSize + std::size_t{colours} * 4;
  if (rowBytes > MaxDataFileSize - pixelOffset) return false;
  out.assign(pixelOffset + rowBytes, 0);
  std::uint8_t* o = out.data();
  o[0] = 'B';
  o[1] = 'M';
  PutLe32(o + 2, static_cast<std::uint32_t>(out.size()));
  PutLe32(o + 10, static_cast<std::uint32_t>(pixelOffset));
  // Width, height and planes as they were; the rest as a plain paletted file has it.
  std::copy(bytes + FileHeaderSize, bytes + FileHeaderSize + PlainInfoSize, o + FileHeaderSize);
  PutLe32(o + 14, PlainInfoSize);
  PutLe16(o + 28, bitsPerPixel);
  PutLe32(o + 30, Rgb);
  PutLe32(o + 34, static_cast<std::uint32_t>(rowBytes));
  PutLe32(o + 46, colours);
  PutLe32(o + 50, 0);
  const std::uint8_t* palette = bytes + FileHeaderSize + f.infoSize;
  std::copy(palette, palette + std::size_t{colours} * 4, o + FileHeaderSize + PlainInfoSize);
  return true;
}

// Decodes RLE8 or RLE4 data into 8-bit rows (bottom row first, stride bytes
// each). A row's runs may reach its width padded to whole 4-byte words, as
// ImageMagick writes them (350 pixels of RLE8 as 352); the columns past the
// width are dropped. Every run is checked against that padded row before a
// pixel is written, and each read against the end of the data. Pixels the
// data skips stay 0.
BmpFault DecodeRle(const std::uint8_t* data, std::size_t length, const BitmapFacts& f, std::uint8_t* rows,
                   std::size_t stride) {
  const bool four = f.compression == Rle4;
  const std::size_t width = static_cast<std::size_t>(f.width), height = static_cast<std::size_t>(f.height);
  const std::size_t bitsPerPixel = four ? 4 : 8;
  const std::size_t padded = (width * bitsPerPixel + 31) / 32 * 32 / bitsPerPixel;
  std::size_t pos = 0, x = 0, y = 0;
  const auto nibble = [](std::uint8_t byte, std::size_t i) {
    return static_cast<std::uint8_t>(i % 2 == 0 ? byte >> 4 : byte & 0x0F);
  };
  // How many of count pixels from x land inside the picture's own width.
  const auto shown = [width](std::size_t from, std::size_t count) {
    return from >= width ? 0 : std::min(count, width - from);
  };
  for (;;) {
    if (length - pos < 2) return y == height ? BmpFault::None : BmpFault::RleCutShort;
    const std::uint8_t count = data[pos], code = data[pos + 1];
    pos += 2;
    if (count > 0) {  // count pixels from one byte
      if (y >= height || count > padded - x) return BmpFault::RleOutside;
      std::uint8_t* row = rows + y * stride;
      for (std::size_t i = 0, n = shown(x, count); i < n; ++i) row[x + i] = four ? nibble(code, i) : code;
      x += count;
    } else if (code == 0) {  // end of line
      if (y >= height) return BmpFault::RleOutside;
      x = 0;
      ++y;
    } else if (code == 1) {  // end of bitmap
      return BmpFault::None;
    } else if (code == 2) {  // jump right and up
      if (length - pos < 2) return BmpFault::RleCutShort;
      const std::size_t dx = data[pos], dy = data[pos + 1];
      pos += 2;
      if (dx > padded - x || dy > height - y) return BmpFault::RleOutside;
      x += dx;
      y += dy;
    } else {  // code pixels stored as they are, padded to a 16-bit boundary
      const std::size_t bytes = four ? (code + 1u) / 2 : code;
      const std::size_t stored = (bytes + 1) & ~std::size_t{1};
      if (length - pos < stored) return BmpFault::RleCutShort;
      if (y >= height || code > padded - x) return BmpFault::RleOutside;
      std::uint8_t* row = rows + y * stride;
      for (std::size_t i = 0, n = shown(x, code); i < n; ++i)
        row[x + i] = four ? nibble(data[pos + i / 2], i) : data[pos + i];
      x += code;
      pos += stored;
    }
  }
}

}  // namespace

PreparedBitmap PrepareBitmap(const std::uint8_t* bytes, std::size_t size) {
  PreparedBitmap p;
  if (size > MaxDataFileSize) {
    p.fault = BmpFault::TooLarge;
    return p;
  }
  p.fault = CheckBitmapHeader(bytes, size, &p.facts);
  if (p.fault != BmpFault::None) return p;
  const BitmapFacts& f = p.facts;

  if (f.compression == Rle8 || f.compression == Rle4) {
    p.change = BmpChange::RleDecoded;
    const std::size_t stride = (static_cast<std::size_t>(f.width) + 3) & ~std::size_t{3};
    if (!StartPlainFile(bytes, f, 8, stride * static_cast<std::size_t>(f.height), p.converted)) {
      p.fault = BmpFault::TooLarge;
    } else {
      std::uint8_t* rows = p.converted.data() + Le32(p.converted.data() + 10);
      p.fault = DecodeRle(bytes + f.pixelOffset, size - f.pixelOffset, f, rows, stride);
    }
  } else if (f.bitsPerPixel <= 8 && f.infoSize > PlainInfoSize) {
    // SDL reads the palette right after the first 40 bytes of the header, so
    // a longer header would give it wrong colours: move the palette there.
    p.change = BmpChange::PaletteMoved;
    const std::size_t stride = (static_cast<std::size_t>(f.width) * f.bitsPerPixel + 31) / 32 * 4;
    const std::size_t rowBytes = stride * static_cast<std::size_t>(f.height < 0 ? -f.height : f.height);
    if (!StartPlainFile(bytes, f, f.bitsPerPixel, rowBytes, p.converted)) {
      p.fault = BmpFault::TooLarge;
    } else {
      std::copy(bytes + f.pixelOffset, bytes + f.pixelOffset + rowBytes,
                p.converted.end() - static_cast<std::ptrdiff_t>(rowBytes));
    }
  }
  // The rewritten file must pass as any other file would (palette indices too).
  if (p.fault == BmpFault::None && p.change != BmpChange::None)
    p.fault = CheckBitmapHeader(p.converted.data(), p.converted.size());
  if (p.fault != BmpFault::None) p.converted.clear();
  return p;
}
