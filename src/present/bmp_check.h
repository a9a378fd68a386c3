// Header check that keeps damaged BMP files away from SDL's loader.
#pragma once
#include <cstddef>
#include <cstdint>

// Why a file was turned away; None when SDL may load it.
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
};

// The largest width or height the game accepts in a bitmap.
constexpr int MaxBitmapSide = 8192;

// Checks a whole BMP file held in memory, reading its header the way SDL 1.2's
// loader does, so that nothing the loader or a later blit trips over gets through.
BmpFault CheckBitmapHeader(const std::uint8_t* bytes, std::size_t size);
