// The opaque runs of a colour-keyed 16-bit surface's rows. A sprite strip is mostly key: its
// blits copy these runs a word at a time and never look at a key pixel, as SDL's run-length
// form does. Pixels are assumed to change only through SDL calls (blits, fills, locks), each of
// which gives the surface a new version, and a new version makes the runs be found again.
#include "key_spans.h"

#include <stdlib.h>

#include "internal.h"

namespace sdlbackend {

namespace {

// Fewer source pixels than this per run on average, and testing each pixel is cheaper.
constexpr size_t PixelsPerRun = 8;

const Uint16* Row(const void* pixels, int pitch, int y) {
  return reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(pixels) + static_cast<size_t>(y) * pitch);
}

size_t CountRuns(const void* pixels, int w, int h, int pitch, Uint16 key, Uint16 mask) {
  size_t runs = 0;
  for (int y = 0; y < h; ++y) {
    const Uint16* p = Row(pixels, pitch, y);
    bool inside = false;
    for (int x = 0; x < w; ++x) {
      const bool opaque = (p[x] & mask) != key;
      runs += opaque && !inside;
      inside = opaque;
    }
  }
  return runs;
}

}  // namespace

const KeySpans* SpansFor(SDL_Surface* src, Uint16 key, Uint16 mask) {
  SDL_BlitMap* map = src->map;
  const void* pixels = map->rlePixels ? map->rlePixels : src->pixels;
  const KeySpans* known = map->spans;
  if (known && known->pixels == pixels && known->version == map->version && known->key == key && known->mask == mask)
    return known->pays ? known : nullptr;
  FreeSpans(map);
  const int w = src->w, h = src->h;
  if (!pixels || w <= 0 || h <= 0 || w > 0xffff) return nullptr;
  const size_t runs = CountRuns(pixels, w, h, src->pitch, key, mask);
  const bool pays = runs * PixelsPerRun <= static_cast<size_t>(w) * static_cast<size_t>(h);
  const int stride = ((w + (1 << SpanBucketShift) - 1) >> SpanBucketShift) + 1;
  const size_t firsts = static_cast<size_t>(h) * static_cast<size_t>(stride);
  // One block: the header, then the rows' bucket entries, then the runs.
  const size_t bytes = sizeof(KeySpans) + (pays ? firsts * sizeof(Uint32) + runs * sizeof(KeySpan) : 0);
  KeySpans* k = static_cast<KeySpans*>(malloc(bytes));
  if (!k) return nullptr;
  k->pixels = pixels;
  k->version = map->version;
  k->key = key;
  k->mask = mask;
  k->pays = pays;
  k->stride = stride;
  k->first = pays ? reinterpret_cast<Uint32*>(k + 1) : nullptr;
  k->spans = pays ? reinterpret_cast<KeySpan*>(k->first + firsts) : nullptr;
  map->spans = k;
  if (!pays) return nullptr;
  Uint32 n = 0;
  for (int y = 0; y < h; ++y) {
    const Uint16* p = Row(pixels, src->pitch, y);
    const Uint32 rowBegin = n;
    for (int x = 0; x < w;) {
      while (x < w && (p[x] & mask) == key) ++x;
      if (x == w) break;
      const int start = x;
      while (x < w && (p[x] & mask) != key) ++x;
      k->spans[n++] = {static_cast<Uint16>(start), static_cast<Uint16>(x)};
    }
    Uint32* row = k->first + static_cast<size_t>(y) * stride;
    Uint32 i = rowBegin;
    for (int b = 0; b + 1 < stride; ++b) {
      while (i < n && k->spans[i].end <= (b << SpanBucketShift)) ++i;
      row[b] = i;
    }
    row[stride - 1] = n;
  }
  return k;
}

void FreeSpans(SDL_BlitMap* map) {
  free(map->spans);
  map->spans = nullptr;
}

}  // namespace sdlbackend
