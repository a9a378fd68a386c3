// Copies and fills of 16-bit pixel rows by 32-bit words, whatever the rows' alignment.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <SDL.h>

namespace sdlbackend {

// A word of two pixels (rows are read and written either way).
typedef Uint32 __attribute__((may_alias)) PixelWord;
typedef Uint16 __attribute__((may_alias)) PixelHalf;

// Copies n 16-bit pixels between rows that do not overlap. A C library's memcpy may go byte
// by byte when the two rows are not both word-aligned (a rectangle at an odd x); here the
// destination is word-aligned by a leading pixel, then words are stored, built from two
// source words when the source is a pixel off.
inline void CopyRow16(Uint8* dst, const Uint8* src, size_t n) {
  PixelHalf* d = reinterpret_cast<PixelHalf*>(dst);
  const PixelHalf* s = reinterpret_cast<const PixelHalf*>(src);
  if (n > 0 && (reinterpret_cast<uintptr_t>(d) & 2)) {
    *d++ = *s++;
    --n;
  }
  PixelWord* dw = reinterpret_cast<PixelWord*>(d);
  if ((reinterpret_cast<uintptr_t>(s) & 2) == 0) {
    const PixelWord* sw = reinterpret_cast<const PixelWord*>(s);
    for (; n >= 8; n -= 8, dw += 4, sw += 4) {
      const Uint32 a = sw[0], b = sw[1], c = sw[2], e = sw[3];
      dw[0] = a;
      dw[1] = b;
      dw[2] = c;
      dw[3] = e;
    }
    for (; n >= 2; n -= 2) *dw++ = *sw++;
    s = reinterpret_cast<const PixelHalf*>(sw);
  } else if (n >= 3) {
    // The source is a pixel past a word: each stored word joins the high half of one source
    // word and the low half of the next (the pixel order of a little-endian word). No word
    // is read outside the row: the loop stops while a pixel is left to read.
    Uint32 prev = static_cast<Uint32>(*s) << 16;
    const PixelWord* sw = reinterpret_cast<const PixelWord*>(s + 1);
    for (; n >= 3; n -= 2) {
      const Uint32 next = *sw++;
      *dw++ = prev >> 16 | next << 16;
      prev = next;
    }
    s = reinterpret_cast<const PixelHalf*>(sw) - 1;
  }
  PixelHalf* d2 = reinterpret_cast<PixelHalf*>(dw);
  for (; n > 0; --n) *d2++ = *s++;
}

// Sets n 16-bit pixels to one value, a word (two pixels) at a time.
inline void FillRow16(Uint8* dst, Uint16 pixel, size_t n) {
  PixelHalf* d = reinterpret_cast<PixelHalf*>(dst);
  if (n > 0 && (reinterpret_cast<uintptr_t>(d) & 2)) {
    *d++ = pixel;
    --n;
  }
  const Uint32 pair = pixel | static_cast<Uint32>(pixel) << 16;
  PixelWord* dw = reinterpret_cast<PixelWord*>(d);
  for (; n >= 8; n -= 8, dw += 4) {
    dw[0] = pair;
    dw[1] = pair;
    dw[2] = pair;
    dw[3] = pair;
  }
  for (; n >= 2; n -= 2) *dw++ = pair;
  if (n > 0) *reinterpret_cast<PixelHalf*>(dw) = pixel;
}

}  // namespace sdlbackend
