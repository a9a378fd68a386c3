// What changed on the screen since a whole background was last copied onto it, so that the
// next copy of that same background only puts back what was drawn over it. The game copies
// its 640x480 court every frame and draws a few sprites on top: on the handheld that copy
// would be most of the frame's memory traffic. Pixels are assumed to change only through SDL
// calls (blits, fills, locks), as the game changes them.
#include "screen_damage.h"

#include <string.h>

#include "internal.h"
#include "pixel_rows.h"

namespace sdlbackend {

namespace {

constexpr int MaxRects = 24;

// One per page the screen's pixels may point at (two when the driver flips pages).
struct Page {
  const void* pixels = nullptr;
  const SDL_Surface* base = nullptr;
  unsigned baseVersion = 0;
  int count = 0;
  SDL_Rect rects[MaxRects];
};

Page pages[2];
int nextPage = 0;
unsigned versions = 0;

Page& PageFor(const SDL_Surface* screen) {
  for (Page& p : pages)
    if (p.pixels == screen->pixels) return p;
  Page& p = pages[nextPage];
  nextPage = 1 - nextPage;
  p = Page();
  p.pixels = screen->pixels;
  return p;
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
  const int x0 = a.x < b.x ? a.x : b.x, y0 = a.y < b.y ? a.y : b.y;
  const int x1 = a.x + a.w > b.x + b.w ? a.x + a.w : b.x + b.w;
  const int y1 = a.y + a.h > b.y + b.h ? a.y + a.h : b.y + b.h;
  return {static_cast<Sint16>(x0), static_cast<Sint16>(y0), static_cast<Uint16>(x1 - x0), static_cast<Uint16>(y1 - y0)};
}

void CopyRect(const SDL_Surface* src, SDL_Surface* dst, const SDL_Rect& r) {
  const int bpp = dst->format->BytesPerPixel;
  const size_t bytes = static_cast<size_t>(r.w) * static_cast<size_t>(bpp);
  const Uint8* s = static_cast<const Uint8*>(src->pixels) + r.y * src->pitch + r.x * bpp;
  Uint8* d = static_cast<Uint8*>(dst->pixels) + r.y * dst->pitch + r.x * bpp;
  if (bpp == 2) {
    for (int y = 0; y < r.h; ++y, s += src->pitch, d += dst->pitch) CopyRow16(d, s, static_cast<size_t>(r.w));
    return;
  }
  for (int y = 0; y < r.h; ++y, s += src->pitch, d += dst->pitch) memcpy(d, s, bytes);
}

}  // namespace

void SurfaceCreated(SDL_Surface* surface) { surface->map->version = ++versions; }

void SurfaceWritten(SDL_Surface* surface) { surface->map->version = ++versions; }

void ScreenDrawn(SDL_Surface* screen, const SDL_Rect& rect) {
  SurfaceWritten(screen);
  if (!rect.w || !rect.h) return;
  Page& p = PageFor(screen);
  if (!p.base) return;
  if (p.count < MaxRects)
    p.rects[p.count++] = rect;
  else
    p.rects[MaxRects - 1] = Union(p.rects[MaxRects - 1], rect);
}

void ScreenForgotten() {
  for (Page& p : pages) p = Page();
}

void ScreenCopyWhole(SDL_Surface* src, SDL_Surface* screen) {
  Page& p = PageFor(screen);
  if (p.base == src && p.baseVersion == src->map->version) {
    for (int i = 0; i < p.count; ++i) CopyRect(src, screen, p.rects[i]);
  } else {
    const SDL_Rect whole = {0, 0, static_cast<Uint16>(screen->w), static_cast<Uint16>(screen->h)};
    CopyRect(src, screen, whole);
  }
  SurfaceWritten(screen);
  p.base = src;
  p.baseVersion = src->map->version;
  p.count = 0;
}

}  // namespace sdlbackend
