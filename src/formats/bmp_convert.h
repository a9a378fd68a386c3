// Bitmaps SDL 1.2 misreads or cannot read, rewritten in memory as plain ones it reads right.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/bmp_check.h"

// What was done to a file before SDL gets it.
enum class BmpChange {
  None,          // SDL reads it right: it gets the file's own bytes
  PaletteMoved,  // a paletted file with a header longer than 40 bytes
  RleDecoded,    // RLE8 or RLE4 data decoded to 8 bits a pixel
};

struct PreparedBitmap {
  BmpFault fault = BmpFault::None;
  BitmapFacts facts;  // of the file as given
  BmpChange change = BmpChange::None;
  std::vector<std::uint8_t> converted;  // what SDL gets when change is not None
};

// Checks a whole BMP file held in memory and, where SDL would misread it,
// rewrites it; the rewritten file passes the same check and is no larger
// than the data file limit.
PreparedBitmap PrepareBitmap(const std::uint8_t* bytes, std::size_t size);
