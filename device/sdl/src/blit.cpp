// The software blitters: which one SDL 1.2 would pick for a pair of surfaces, and its arithmetic.
#include "blit.h"

#include <stdint.h>
#include <string.h>

#include "internal.h"
#include "key_spans.h"
#include "pixel_rows.h"
#include "screen_damage.h"

namespace sdlbackend {

namespace {

Uint32 ReadPixel(const Uint8* p, int bpp) {
  switch (bpp) {
    case 1:
      return *p;
    case 2: {
      Uint16 v;
      memcpy(&v, p, 2);
      return v;
    }
    case 3:
      return static_cast<Uint32>(p[0]) | static_cast<Uint32>(p[1]) << 8 | static_cast<Uint32>(p[2]) << 16;
    default: {
      Uint32 v;
      memcpy(&v, p, 4);
      return v;
    }
  }
}

void WritePixel(Uint8* p, int bpp, Uint32 v) {
  switch (bpp) {
    case 1:
      *p = static_cast<Uint8>(v);
      break;
    case 2: {
      const Uint16 s = static_cast<Uint16>(v);
      memcpy(p, &s, 2);
      break;
    }
    case 3:
      p[0] = static_cast<Uint8>(v);
      p[1] = static_cast<Uint8>(v >> 8);
      p[2] = static_cast<Uint8>(v >> 16);
      break;
    default:
      memcpy(p, &v, 4);
      break;
  }
}

// Channels widened by a plain shift (no repeated bits), as SDL's blitters read them.
void Disassemble(Uint32 pixel, const SDL_PixelFormat* f, unsigned& r, unsigned& g, unsigned& b) {
  r = ((pixel & f->Rmask) >> f->Rshift) << f->Rloss;
  g = ((pixel & f->Gmask) >> f->Gshift) << f->Gloss;
  b = ((pixel & f->Bmask) >> f->Bshift) << f->Bloss;
}

// Channels narrowed by truncation; wrapped bits of a blend past a channel's top are kept as SDL keeps them.
Uint32 Assemble(const SDL_PixelFormat* f, unsigned r, unsigned g, unsigned b) {
  return (r >> f->Rloss) << f->Rshift | (g >> f->Gloss) << f->Gshift | (b >> f->Bloss) << f->Bshift;
}

struct Rows {
  const Uint8* src;
  Uint8* dst;
  int w, h;
  int srcPitch, dstPitch;
  int srcBpp, dstBpp;
};

// A surface in run-length form keeps its pixels aside (SDL decodes it for a blit or fill into it).
Uint8* PixelsOf(SDL_Surface* surface) {
  return static_cast<Uint8*>(surface->map->rlePixels ? surface->map->rlePixels : surface->pixels);
}

Rows RowsFor(SDL_Surface* src, const SDL_Rect* sr, SDL_Surface* dst, const SDL_Rect* dr) {
  Rows r;
  r.srcBpp = src->format->BytesPerPixel;
  r.dstBpp = dst->format->BytesPerPixel;
  r.src = PixelsOf(src) + sr->y * src->pitch + sr->x * r.srcBpp;
  r.dst = PixelsOf(dst) + dr->y * dst->pitch + dr->x * r.dstBpp;
  r.w = sr->w;
  r.h = sr->h;
  r.srcPitch = src->pitch;
  r.dstPitch = dst->pitch;
  return r;
}

void Copy(const Rows& r, bool overlap) {
  const size_t bytes = static_cast<size_t>(r.w) * static_cast<size_t>(r.srcBpp);
  if (overlap && r.dst > r.src) {
    // Bottom up, so a row is read before a lower one lands on it.
    for (int y = r.h - 1; y >= 0; --y) memmove(r.dst + y * r.dstPitch, r.src + y * r.srcPitch, bytes);
    return;
  }
  if (!overlap && r.srcBpp == 2) {
    for (int y = 0; y < r.h; ++y) CopyRow16(r.dst + y * r.dstPitch, r.src + y * r.srcPitch, static_cast<size_t>(r.w));
    return;
  }
  for (int y = 0; y < r.h; ++y) memmove(r.dst + y * r.dstPitch, r.src + y * r.srcPitch, bytes);
}

// RGB565 blend at 5-bit alpha: green moved to the top half, three channels in one multiply.
inline Uint16 Blend565(Uint32 s, Uint32 d, Uint32 alpha5) {
  s = (s | s << 16) & 0x07e0f81fu;
  d = (d | d << 16) & 0x07e0f81fu;
  d += (s - d) * alpha5 >> 5;
  d &= 0x07e0f81fu;
  return static_cast<Uint16>(d | d >> 16);
}

// The exact half-way blend SDL uses for alpha 128.
inline Uint16 Blend565Half(Uint32 s, Uint32 d) {
  const Uint32 mask = 0xf7de;
  return static_cast<Uint16>((((s & mask) + (d & mask)) >> 1) + (s & d & (~mask & 0xffff)));
}

// Two pixels read as one word (the rows' pixels may be read either way).
typedef Uint32 __attribute__((may_alias)) PixelPair;

inline void KeyedPixel(const Uint16* s, Uint16* d, int x, Uint16 key, Uint16 mask) {
  if ((s[x] & mask) != key) d[x] = s[x];
}

// One row of a keyed copy. Sprite strips are mostly key, and the handheld's frame is
// dominated by this loop: four pixels (two words) are tested at once where they are aligned.
inline void KeyedRow16(const Uint16* s, Uint16* d, int w, Uint16 key, Uint16 mask) {
  int x = 0;
  if (w > 0 && (reinterpret_cast<uintptr_t>(s) & 2)) KeyedPixel(s, d, x++, key, mask);
  const Uint32 key2 = key | static_cast<Uint32>(key) << 16, mask2 = mask | static_cast<Uint32>(mask) << 16;
  for (; x + 3 < w; x += 4) {
    const Uint32 a = *reinterpret_cast<const PixelPair*>(s + x) & mask2;
    const Uint32 b = *reinterpret_cast<const PixelPair*>(s + x + 2) & mask2;
    if (((a ^ key2) | (b ^ key2)) == 0) continue;
    KeyedPixel(s, d, x, key, mask);
    KeyedPixel(s, d, x + 1, key, mask);
    KeyedPixel(s, d, x + 2, key, mask);
    KeyedPixel(s, d, x + 3, key, mask);
  }
  for (; x < w; ++x) KeyedPixel(s, d, x, key, mask);
}

// The blend of one 16-bit pixel at a per-surface alpha that is not 255.
inline Uint16 Blend16(Uint16 s, Uint16 d, int alpha, Uint32 alpha5) {
  return alpha == 128 ? Blend565Half(s, d) : Blend565(s, d, alpha5);
}

// 16-bit to 16-bit of one format: keyed pixels skipped, the others copied or blended.
// (16-bit rows are 2-byte aligned: pitches are multiples of 4 and buffers come from malloc.)
void Keyed16(const Rows& r, Uint32 key, Uint32 rgbmask, int alpha, bool is565) {
  const Uint16 key16 = static_cast<Uint16>(key), mask16 = static_cast<Uint16>(rgbmask);
  const Uint32 alpha5 = static_cast<Uint32>(alpha) >> 3;
  for (int y = 0; y < r.h; ++y) {
    const Uint16* s = reinterpret_cast<const Uint16*>(r.src + y * r.srcPitch);
    Uint16* d = reinterpret_cast<Uint16*>(r.dst + y * r.dstPitch);
    if (alpha == 255) {
      KeyedRow16(s, d, r.w, key16, mask16);
    } else if (is565) {
      for (int x = 0; x < r.w; ++x)
        if ((s[x] & mask16) != key16) d[x] = Blend16(s[x], d[x], alpha, alpha5);
    }
  }
}

// The same from the source's opaque runs: (sx, sy) is where the rectangle starts in the source.
void SpanKeyed16(const Rows& r, const KeySpans& k, int sx, int sy, int alpha, bool is565) {
  const Uint32 alpha5 = static_cast<Uint32>(alpha) >> 3;
  const int x1 = sx + r.w;
  for (int y = 0; y < r.h; ++y) {
    const Uint8* s = r.src + y * r.srcPitch;
    Uint8* d = r.dst + y * r.dstPitch;
    const KeySpan *span, *end;
    RowSpans(k, sy + y, sx, span, end);
    for (; span < end && span->start < x1; ++span) {
      const int a = span->start > sx ? span->start : sx;
      const int b = span->end < x1 ? span->end : x1;
      const size_t at = static_cast<size_t>(a - sx) * 2;
      if (alpha == 255) {
        CopyRow16(d + at, s + at, static_cast<size_t>(b - a));
      } else if (is565) {
        const Uint16* sp = reinterpret_cast<const Uint16*>(s + at);
        Uint16* dp = reinterpret_cast<Uint16*>(d + at);
        for (int x = 0; x < b - a; ++x) dp[x] = Blend16(sp[x], dp[x], alpha, alpha5);
      }
    }
  }
}

// A keyed 16-bit blit, from the source's runs when it has them.
void Keyed(SDL_Surface* src, const SDL_Rect* sr, SDL_Surface* dst, const Rows& r, int alpha, bool is565) {
  const SDL_PixelFormat* sf = src->format;
  const Uint32 key = sf->colorkey & ~sf->Amask, mask = ~sf->Amask;
  // A surface blitted onto itself changes under its own runs.
  const KeySpans* spans = src != dst ? SpansFor(src, static_cast<Uint16>(key), static_cast<Uint16>(mask)) : nullptr;
  if (spans)
    SpanKeyed16(r, *spans, sr->x, sr->y, alpha, is565);
  else
    Keyed16(r, key, mask, alpha, is565);
}

void Alpha565(const Rows& r, unsigned alpha) {
  for (int y = 0; y < r.h; ++y) {
    const Uint16* s = reinterpret_cast<const Uint16*>(r.src + y * r.srcPitch);
    Uint16* d = reinterpret_cast<Uint16*>(r.dst + y * r.dstPitch);
    for (int x = 0; x < r.w; ++x) d[x] = alpha == 128 ? Blend565Half(s[x], d[x]) : Blend565(s[x], d[x], alpha >> 3);
  }
}

// Any source to any packed destination; paletted sources through their palette.
void Convert(const Rows& r, const SDL_PixelFormat* sf, const SDL_PixelFormat* df, bool keyed, Uint32 key, bool blend,
             unsigned alpha) {
  Uint32 map[256];
  if (sf->palette) {
    for (int i = 0; i < sf->palette->ncolors && i < 256; ++i) {
      const SDL_Color& c = sf->palette->colors[i];
      map[i] = Assemble(df, c.r, c.g, c.b);
    }
  }
  for (int y = 0; y < r.h; ++y) {
    const Uint8* s = r.src + y * r.srcPitch;
    Uint8* d = r.dst + y * r.dstPitch;
    for (int x = 0; x < r.w; ++x) {
      const Uint32 sp = ReadPixel(s + x * r.srcBpp, r.srcBpp);
      if (keyed && sp == key) continue;
      unsigned sR, sG, sB;
      if (sf->palette) {
        const SDL_Color& c = sf->palette->colors[sp];
        sR = c.r;
        sG = c.g;
        sB = c.b;
        if (!blend) {
          WritePixel(d + x * r.dstBpp, r.dstBpp, map[sp]);
          continue;
        }
      } else {
        Disassemble(sp, sf, sR, sG, sB);
      }
      if (blend) {
        unsigned dR, dG, dB;
        Disassemble(ReadPixel(d + x * r.dstBpp, r.dstBpp), df, dR, dG, dB);
        dR = (((sR - dR) * alpha + 255) >> 8) + dR;
        dG = (((sG - dG) * alpha + 255) >> 8) + dG;
        dB = (((sB - dB) * alpha + 255) >> 8) + dB;
        sR = dR;
        sG = dG;
        sB = dB;
      }
      WritePixel(d + x * r.dstBpp, r.dstBpp, Assemble(df, sR, sG, sB));
    }
  }
}

}  // namespace

int SoftBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect) {
  const SDL_PixelFormat* sf = src->format;
  const SDL_PixelFormat* df = dst->format;
  if (df->BytesPerPixel == 1 && df->palette && !(sf->palette && FormatsEqual(sf, df))) {
    SDL_SetError("Blit combination not supported");
    return -1;
  }
  const bool identity = !sf->palette && !df->palette && FormatsEqual(sf, df);
  const bool keyed = (src->flags & SDL_SRCCOLORKEY) != 0;
  const bool alpha = (src->flags & SDL_SRCALPHA) && (sf->alpha != SDL_ALPHA_OPAQUE || sf->Amask);
  // Like SDL, a keyed surface allowed run-length form takes it at its first blit.
  const bool rle = (src->flags & SDL_RLEACCELOK) && identity && keyed && !sf->Amask;
  if (rle)
    Rle(src);
  else
    UnRle(src);
  if (!srcrect->w || !srcrect->h) return 0;
  if (dst == SDL_GetVideoSurface()) {
    if (identity && !keyed && !alpha && src != dst && src->w == dst->w && src->h == dst->h && !srcrect->x &&
        !srcrect->y && !dstrect->x && !dstrect->y && srcrect->w == dst->w && srcrect->h == dst->h) {
      ScreenCopyWhole(src, dst);
      return 0;
    }
    ScreenDrawn(dst, *dstrect);
  } else {
    SurfaceWritten(dst);
  }
  const Rows r = RowsFor(src, srcrect, dst, dstrect);
  const bool is565 = df->BytesPerPixel == 2 && (df->Gmask == 0x07e0 || df->Rmask == 0x07e0 || df->Bmask == 0x07e0) &&
                     (df->Rmask | df->Gmask | df->Bmask) == 0xffff;
  if (rle) {
    // Run-length blits copy, or blend with the 5-bit formula; SDL has no other form for 16 bits.
    const unsigned level = alpha ? sf->alpha : 255;
    if (sf->BytesPerPixel == 2 && (level == 255 || is565)) {
      Keyed(src, srcrect, dst, r, static_cast<int>(level), is565);
      return 0;
    }
  }
  if (identity && !keyed && !alpha) {
    Copy(r, src == dst);
    return 0;
  }
  if (identity && sf->BytesPerPixel == 2 && keyed && !alpha) {
    Keyed(src, srcrect, dst, r, 255, is565);
    return 0;
  }
  if (identity && is565 && alpha && !keyed) {
    Alpha565(r, sf->alpha);
    return 0;
  }
  Convert(r, sf, df, keyed, sf->colorkey, alpha, sf->alpha);
  return 0;
}

void FillPixels(SDL_Surface* dst, const SDL_Rect& rect, Uint32 color) {
  if (dst == SDL_GetVideoSurface())
    ScreenDrawn(dst, rect);
  else
    SurfaceWritten(dst);
  const int bpp = dst->format->BytesPerPixel;
  Uint8* row = PixelsOf(dst) + rect.y * dst->pitch + rect.x * bpp;
  if (bpp == 2) {
    for (int y = 0; y < rect.h; ++y, row += dst->pitch)
      FillRow16(row, static_cast<Uint16>(color), static_cast<size_t>(rect.w));
    return;
  }
  for (int y = 0; y < rect.h; ++y, row += dst->pitch)
    for (int x = 0; x < rect.w; ++x) WritePixel(row + x * bpp, bpp, color);
}

}  // namespace sdlbackend
