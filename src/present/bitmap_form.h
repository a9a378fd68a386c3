// The form in which the build's SDL gets a BMP file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/bmp_check.h"

// Points `bytes` and `size` at what SDL_LoadBMP_RW gets for the whole file they point at:
// the file itself, or a rewritten one kept in `storage`. A fault means the file must not
// reach SDL at all.
BmpFault BitmapForSdl(const std::uint8_t*& bytes, std::size_t& size, std::vector<std::uint8_t>& storage);
