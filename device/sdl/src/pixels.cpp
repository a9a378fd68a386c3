// Pixel formats, palettes and colour mapping with SDL 1.2's masks, shifts and rounding.
#include <stdlib.h>
#include <string.h>

#include "internal.h"

namespace sdlbackend {

namespace {

// Builds pixel formats and converts colours through them. AllocFormat turns channel masks into a
// shift and a loss (the bits of 8 that a channel lacks), and SDL_MapRGB and SDL_GetRGB use those
// two numbers to narrow and widen channels. Formats of up to 8 bits also own a palette, and there
// the mapping becomes a search for the nearest entry or a lookup by index. A format from
// AllocFormat is released with FreeFormat, palette included.
void MaskShiftLoss(Uint32 mask, Uint8& shift, Uint8& loss) {
  shift = 0;
  loss = 8;
  // An absent channel keeps a loss of 8, so mapping shifts its 8-bit value down to nothing. The
  // return also matters because the next loop would never end on zero.
  if (!mask) return;
  // Mask 0xF800 has 11 zero bits below it, giving shift 11, then five ones, giving loss 8 - 5 = 3.
  for (; !(mask & 1u); mask >>= 1) ++shift;
  for (; mask & 1u; mask >>= 1) --loss;
}

}  // namespace

SDL_PixelFormat* AllocFormat(int bpp, Uint32 rmask, Uint32 gmask, Uint32 bmask, Uint32 amask) {
  SDL_PixelFormat* f = static_cast<SDL_PixelFormat*>(calloc(1, sizeof(SDL_PixelFormat)));
  if (!f) {
    SDL_SetError("Out of memory");
    return nullptr;
  }
  f->alpha = SDL_ALPHA_OPAQUE;
  f->BitsPerPixel = static_cast<Uint8>(bpp);
  f->BytesPerPixel = static_cast<Uint8>((bpp + 7) / 8);
  // An alpha mask by itself does not count as masks here; the colour masks decide.
  if (rmask || bmask || gmask) {
    MaskShiftLoss(rmask, f->Rshift, f->Rloss);
    MaskShiftLoss(gmask, f->Gshift, f->Gloss);
    MaskShiftLoss(bmask, f->Bshift, f->Bloss);
    MaskShiftLoss(amask, f->Ashift, f->Aloss);
    f->Rmask = rmask;
    f->Gmask = gmask;
    f->Bmask = bmask;
    f->Amask = amask;
  } else if (bpp > 8) {
    // No masks: SDL's defaults share the bits out evenly, green taking the rest.
    if (bpp > 24) bpp = 24;
    // For 16 bits, 16 / 3 is 5 with 1 left over: losses 3, 2, 3 and shifts 11, 5, 0, so the masks
    // come out as 0xF800, 0x07E0 and 0x001F.
    f->Rloss = static_cast<Uint8>(8 - bpp / 3);
    f->Gloss = static_cast<Uint8>(8 - bpp / 3 - bpp % 3);
    f->Bloss = static_cast<Uint8>(8 - bpp / 3);
    f->Rshift = static_cast<Uint8>(bpp / 3 + bpp % 3 + bpp / 3);
    f->Gshift = static_cast<Uint8>(bpp / 3);
    f->Bshift = 0;
    f->Rmask = (0xFFu >> f->Rloss) << f->Rshift;
    f->Gmask = (0xFFu >> f->Gloss) << f->Gshift;
    f->Bmask = (0xFFu >> f->Bloss) << f->Bshift;
  } else {
    f->Rloss = f->Gloss = f->Bloss = f->Aloss = 8;
  }
  if (bpp <= 8) {
    const int ncolors = 1 << bpp;
    f->palette = static_cast<SDL_Palette*>(calloc(1, sizeof(SDL_Palette)));
    if (f->palette)
      f->palette->colors = static_cast<SDL_Color*>(calloc(static_cast<size_t>(ncolors), sizeof(SDL_Color)));
    if (!f->palette || !f->palette->colors) {
      // The zeroed allocation lets FreeFormat take a half-built format, whether the palette or
      // only its colours failed.
      FreeFormat(f);
      SDL_SetError("Out of memory");
      return nullptr;
    }
    f->palette->ncolors = ncolors;
    // Paletted formats start black, two-colour ones white then black.
    if (ncolors == 2) {
      f->palette->colors[0].r = f->palette->colors[0].g = f->palette->colors[0].b = 0xFF;
    }
  }
  return f;
}

void FreeFormat(SDL_PixelFormat* format) {
  if (!format) return;
  if (format->palette) free(format->palette->colors);
  free(format->palette);
  free(format);
}

// Bytes per row, rounded up to a multiple of four. Depths 1 and 4 count as one byte per pixel at
// first and are then packed: 10 pixels at 1 bit take 2 bytes, padded to 4; 5 pixels at 16 bits
// take 10, padded to 12.
Uint16 CalculatePitch(const SDL_PixelFormat* format, int w) {
  unsigned pitch = static_cast<unsigned>(w) * format->BytesPerPixel;
  if (format->BitsPerPixel == 1) pitch = (pitch + 7) / 8;
  if (format->BitsPerPixel == 4) pitch = (pitch + 1) / 2;
  return static_cast<Uint16>((pitch + 3) & ~3u);
}

// Palettes are not compared, so two 8-bit formats with different colours can still be equal.
bool FormatsEqual(const SDL_PixelFormat* a, const SDL_PixelFormat* b) {
  return a->BitsPerPixel == b->BitsPerPixel && a->Rmask == b->Rmask && a->Amask == b->Amask && a->Gmask == b->Gmask &&
         a->Bmask == b->Bmask;
}

}  // namespace sdlbackend

namespace {

// The palette entry nearest in squared distance; the first of equals wins.
Uint8 FindColor(const SDL_Palette* pal, Uint8 r, Uint8 g, Uint8 b) {
  // Larger than the greatest possible distance, 3 * 255 * 255, so the first entry is taken at
  // once. An empty palette yields index 0.
  unsigned smallest = ~0u;
  Uint8 pixel = 0;
  for (int i = 0; i < pal->ncolors; ++i) {
    const int rd = pal->colors[i].r - r, gd = pal->colors[i].g - g, bd = pal->colors[i].b - b;
    const unsigned distance = static_cast<unsigned>(rd * rd + gd * gd + bd * bd);
    if (distance < smallest) {
      pixel = static_cast<Uint8>(i);
      if (distance == 0) break;
      smallest = distance;
    }
  }
  return pixel;
}

}  // namespace

// With 5-6-5 masks, (255, 128, 0) becomes 31 << 11 | 32 << 5, or 0xFC00. The alpha mask is added
// whole, which makes the pixel opaque.
extern "C" Uint32 SDL_MapRGB(const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b) {
  if (!format->palette)
    return static_cast<Uint32>(r >> format->Rloss) << format->Rshift |
           static_cast<Uint32>(g >> format->Gloss) << format->Gshift |
           static_cast<Uint32>(b >> format->Bloss) << format->Bshift | format->Amask;
  return FindColor(format->palette, r, g, b);
}

// A 5-bit value of 16 widens to 128 + 4 = 132, and 31 to 248 + 7 = 255. With a palette the pixel
// is itself the index, so it must lie within the colours.
extern "C" void SDL_GetRGB(Uint32 pixel, const SDL_PixelFormat* fmt, Uint8* r, Uint8* g, Uint8* b) {
  if (!fmt->palette) {
    // Widened by repeating the top bits, so full intensity stays full.
    unsigned v = (pixel & fmt->Rmask) >> fmt->Rshift;
    *r = static_cast<Uint8>((v << fmt->Rloss) + (v >> (8 - (fmt->Rloss << 1))));
    v = (pixel & fmt->Gmask) >> fmt->Gshift;
    *g = static_cast<Uint8>((v << fmt->Gloss) + (v >> (8 - (fmt->Gloss << 1))));
    v = (pixel & fmt->Bmask) >> fmt->Bshift;
    *b = static_cast<Uint8>((v << fmt->Bloss) + (v >> (8 - (fmt->Bloss << 1))));
  } else {
    *r = fmt->palette->colors[pixel].r;
    *g = fmt->palette->colors[pixel].g;
    *b = fmt->palette->colors[pixel].b;
  }
}
