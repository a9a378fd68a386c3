// Any bitmap the game loads, read to its pixels and written in one plain form.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/bmp_check.h"

// The plain form: the 40-byte header, no palette or masks, 32 bits a pixel (blue, green,
// red, then a zero byte), rows top first (a negative height): width * height * 4 bytes of
// pixels from PlainBitmapPixelOffset to the end of the file.
constexpr std::size_t PlainBitmapPixelOffset = 54;

// Reads a whole BMP file in memory (any the game accepts, RLE and long headers included)
// as SDL 1.2 loads it and blits it to 8 bits a channel: palettes looked up, channels of
// fewer bits shifted up, rows in picture order. Writes the pixels in the plain form to
// `out`; a fault leaves it empty and gives PrepareBitmap's reason.
BmpFault PlainBitmap(const std::uint8_t* bytes, std::size_t size, std::vector<std::uint8_t>& out);
