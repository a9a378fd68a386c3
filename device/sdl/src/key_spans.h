// The opaque runs of a colour-keyed 16-bit surface's rows, found once and kept with the surface.
#pragma once
#include <SDL.h>

namespace sdlbackend {

// Columns [start, end) of one row, none of them the key.
struct KeySpan {
  Uint16 start, end;
};

// A row's runs are found from any column through buckets of this many columns.
constexpr int SpanBucketShift = 5;

struct KeySpans {
  // What the runs were found from: made again when any of it changes.
  const void* pixels;
  unsigned version;
  Uint16 key, mask;
  // False when the runs are too many and too short for copying them to pay (then only this
  // header is kept, so that they are not counted again at every blit).
  bool pays;
  // Per row, stride entries: entry b is the first run ending after column b << SpanBucketShift,
  // the last one is where the row's runs end.
  int stride;
  Uint32* first;
  KeySpan* spans;
};

// The runs of src's pixels (16 bits per pixel) for this key and mask, found again when its
// pixels may have changed since; null when they would not pay or memory is short.
const KeySpans* SpansFor(SDL_Surface* src, Uint16 key, Uint16 mask);
// Forgets a surface's runs (it is being freed).
void FreeSpans(SDL_BlitMap* map);

// The runs of row y that meet columns [x0, x1).
inline void RowSpans(const KeySpans& k, int y, int x0, const KeySpan*& begin, const KeySpan*& end) {
  const Uint32* row = k.first + y * k.stride;
  begin = k.spans + row[x0 >> SpanBucketShift];
  end = k.spans + row[k.stride - 1];
  while (begin < end && begin->end <= x0) ++begin;
}

}  // namespace sdlbackend
