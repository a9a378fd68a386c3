// The 640x480 court on a larger screen: a whole-number scale, centred, each pixel an NxN block.
#include "present/court_scale.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "assets/sprite_strips.h"

namespace {

// Rounds toward minus infinity, so that the border left of or above the court maps to -1.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// One court row widened: every pixel S times, each value read (and for a 16-bit court on a
// 32-bit screen, looked up) once. A fixed S lets the compiler unroll the copies.
template <int S, typename From, typename To, typename Convert>
void Widen(const From* from, To* to, int count, Convert convert) {
  for (int i = 0; i < count; ++i) {
    const To value = convert(from[i]);
    for (int k = 0; k < S; ++k) to[i * S + k] = value;
  }
}

template <typename From, typename To, typename Convert>
void WidenRow(const From* from, To* to, int count, int scale, Convert convert) {
  switch (scale) {
    case 1:
      Widen<1>(from, to, count, convert);
      break;
    case 2:
      Widen<2>(from, to, count, convert);
      break;
    case 3:
      Widen<3>(from, to, count, convert);
      break;
    case 4:
      Widen<4>(from, to, count, convert);
      break;
    default:
      for (int i = 0; i < count; ++i) std::fill_n(to + i * scale, scale, convert(from[i]));
      break;
  }
}

// Pixels of 1 or 3 bytes, which the game never asks for but SDL might give.
void WidenBytes(const Uint8* from, Uint8* to, int count, int scale, int bytes) {
  for (int i = 0; i < count; ++i)
    for (int k = 0; k < scale; ++k)
      std::memcpy(to + (i * scale + k) * bytes, from + i * bytes, static_cast<size_t>(bytes));
}

// The court's columns [c0, c1) and rows [r0, r1) whose whole blocks are on the screen.
struct Span {
  int c0, c1, r0, r1;
};

Span WholeBlocks(const CourtView& v, int w, int h) {
  const int s = v.scale;
  Span span;
  span.c0 = std::max(0, FloorDiv(-v.x + s - 1, s));
  span.c1 = std::min(ScreenWidth, FloorDiv(w - v.x, s));
  span.r0 = std::max(0, FloorDiv(-v.y + s - 1, s));
  span.r1 = std::min(ScreenHeight, FloorDiv(h - v.y, s));
  return span;
}

}  // namespace

int LargestScale(int w, int h) { return std::max(1, std::min(w / ScreenWidth, h / ScreenHeight)); }

CourtView CentredView(int scale, int w, int h) {
  CourtView v;
  v.scale = scale;
  v.x = (w - ScreenWidth * scale) / 2;
  v.y = (h - ScreenHeight * scale) / 2;
  return v;
}

bool ViewToCourt(const CourtView& view, int& x, int& y) {
  const int cx = FloorDiv(x - view.x, view.scale);
  const int cy = FloorDiv(y - view.y, view.scale);
  x = std::clamp(cx, 0, ScreenWidth - 1);
  y = std::clamp(cy, 0, ScreenHeight - 1);
  return x == cx && y == cy;
}

std::vector<Uint32> ColourTable(SDL_PixelFormat* court, SDL_PixelFormat* screen) {
  std::vector<Uint32> table;
  if (court->BytesPerPixel != 2 || screen->BytesPerPixel != 4) return table;
  std::vector<Uint16> values(65536);
  for (size_t v = 0; v < values.size(); ++v) values[v] = static_cast<Uint16>(v);
  table.resize(values.size());
  SDL_Surface* from = SDL_CreateRGBSurfaceFrom(values.data(), 256, 256, 16, 512, court->Rmask, court->Gmask,
                                               court->Bmask, court->Amask);
  SDL_Surface* to = SDL_CreateRGBSurfaceFrom(table.data(), 256, 256, 32, 1024, screen->Rmask, screen->Gmask,
                                             screen->Bmask, screen->Amask);
  if (!from || !to || SDL_BlitSurface(from, nullptr, to, nullptr) != 0) table.clear();
  if (from) SDL_FreeSurface(from);
  if (to) SDL_FreeSurface(to);
  return table;
}

void ScaleCourt(SDL_Surface* court, SDL_Surface* screen, const CourtView& view, const Uint32* colours) {
  const int s = view.scale;
  const int bytes = court->format->BytesPerPixel, screenBytes = screen->format->BytesPerPixel;
  const bool converted = colours && bytes == 2 && screenBytes == 4;
  if (s < 1 || (bytes != screenBytes && !converted)) return;
  const Span span = WholeBlocks(view, screen->w, screen->h);
  if (span.c0 >= span.c1 || span.r0 >= span.r1) return;
  const bool lockCourt = SDL_MUSTLOCK(court), lockScreen = SDL_MUSTLOCK(screen);
  if (lockCourt && SDL_LockSurface(court) != 0) return;
  if (lockScreen && SDL_LockSurface(screen) != 0) {
    if (lockCourt) SDL_UnlockSurface(court);
    return;
  }
  const int count = span.c1 - span.c0;
  const size_t rowBytes = static_cast<size_t>(count * s * screenBytes);
  for (int r = span.r0; r < span.r1; ++r) {
    const Uint8* from = static_cast<const Uint8*>(court->pixels) + r * court->pitch + span.c0 * bytes;
    Uint8* first =
        static_cast<Uint8*>(screen->pixels) + (view.y + r * s) * screen->pitch + (view.x + span.c0 * s) * screenBytes;
    // The block's first line is widened once; its other lines are copies of it.
    if (converted)
      WidenRow(reinterpret_cast<const Uint16*>(from), reinterpret_cast<Uint32*>(first), count, s,
               [colours](Uint16 v) { return colours[v]; });
    else if (bytes == 2)
      WidenRow(reinterpret_cast<const Uint16*>(from), reinterpret_cast<Uint16*>(first), count, s,
               [](Uint16 v) { return v; });
    else if (bytes == 4)
      WidenRow(reinterpret_cast<const Uint32*>(from), reinterpret_cast<Uint32*>(first), count, s,
               [](Uint32 v) { return v; });
    else
      WidenBytes(from, first, count, s, bytes);
    for (int k = 1; k < s; ++k) std::memcpy(first + k * screen->pitch, first, rowBytes);
  }
  if (lockScreen) SDL_UnlockSurface(screen);
  if (lockCourt) SDL_UnlockSurface(court);
}
