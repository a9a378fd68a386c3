// Loads bitmaps the game's way (header check first), converts, keys and blits them as the game
// does, and writes every surface's fields and pixels: built once on Debian's SDL and once on the
// handheld backend, so the two outputs must be the same bytes.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "formats/bmp_convert.h"

namespace {

FILE* out;

std::uint64_t Hash(const void* data, std::size_t size) {
  std::uint64_t h = 14695981039346656037ull;
  const auto* p = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// Every field a program can read, the palette, and the pixels (not the rows' padding, which
// SDL leaves as it was in memory).
void Dump(const char* what, const SDL_Surface* s) {
  if (!s) {
    std::fprintf(out, "%s null\n", what);
    return;
  }
  const SDL_PixelFormat* f = s->format;
  std::fprintf(out, "%s flags %08x %dx%d pitch %u bpp %u/%u loss %u %u %u %u shift %u %u %u %u", what,
               static_cast<unsigned>(s->flags), s->w, s->h, s->pitch, f->BitsPerPixel, f->BytesPerPixel, f->Rloss,
               f->Gloss, f->Bloss, f->Aloss, f->Rshift, f->Gshift, f->Bshift, f->Ashift);
  std::fprintf(out, " masks %08x %08x %08x %08x key %08x alpha %u clip %d %d %u %u", static_cast<unsigned>(f->Rmask),
               static_cast<unsigned>(f->Gmask), static_cast<unsigned>(f->Bmask), static_cast<unsigned>(f->Amask),
               static_cast<unsigned>(f->colorkey), f->alpha, s->clip_rect.x, s->clip_rect.y, s->clip_rect.w,
               s->clip_rect.h);
  if (f->palette)
    std::fprintf(out, " palette %d %016llx", f->palette->ncolors,
                 static_cast<unsigned long long>(
                     Hash(f->palette->colors, static_cast<std::size_t>(f->palette->ncolors) * sizeof(SDL_Color))));
  if (!s->pixels) {
    std::fprintf(out, " pixels null\n");
    return;
  }
  std::uint64_t h = 0;
  for (int y = 0; y < s->h; ++y)
    h = h * 31 + Hash(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch,
                      static_cast<std::size_t>(s->w) * f->BytesPerPixel);
  std::fprintf(out, " pixels %016llx\n", static_cast<unsigned long long>(h));
}

void Rect(const char* what, const SDL_Rect& r) { std::fprintf(out, "%s rect %d %d %u %u\n", what, r.x, r.y, r.w, r.h); }

// A busy, known background, so that every blend and every skipped pixel shows.
void Background(SDL_Surface* screen) {
  auto* row = static_cast<std::uint8_t*>(screen->pixels);
  for (int y = 0; y < screen->h; ++y, row += screen->pitch)
    for (int x = 0; x < screen->w; ++x) {
      const Uint16 v = static_cast<Uint16>((x * 2654435761u + y * 40503u) >> 7);
      row[2 * x] = static_cast<std::uint8_t>(v);
      row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
    }
}

// The frames of a strip at places that clip on every side, as the game's sprites do.
void Blits(const char* what, SDL_Surface* strip, SDL_Surface* screen) {
  static const int places[][2] = {{20, 30}, {-17, -9}, {610, 455}, {-2000, 10}, {300, -40}, {-5, 470}};
  const int frames = strip->w >= 3 ? 3 : 1;
  const int fw = strip->w / frames;
  for (int n = 0; n < frames; ++n) {
    for (const auto& p : places) {
      SDL_Rect source = {static_cast<Sint16>(n * fw), 0, static_cast<Uint16>(fw), static_cast<Uint16>(strip->h)};
      SDL_Rect target = {static_cast<Sint16>(p[0]), static_cast<Sint16>(p[1]), 0, 0};
      const int status = SDL_UpperBlit(strip, &source, screen, &target);
      std::fprintf(out, "%s blit %d -> %d ", what, n, status);
      Rect("", target);
    }
  }
  Dump(what, strip);
  Dump("screen", screen);
}

void Bitmap(const char* path, SDL_Surface* screen) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::fprintf(out, "file %s size %zu\n", path, bytes.size());
  const PreparedBitmap prepared = PrepareBitmap(bytes.data(), bytes.size());
  if (prepared.fault != BmpFault::None) {
    std::fprintf(out, "refused by the header check\n");
    return;
  }
  const std::vector<std::uint8_t>& given = prepared.change != BmpChange::None ? prepared.converted : bytes;
  SDL_Surface* loaded = SDL_LoadBMP_RW(SDL_RWFromConstMem(given.data(), static_cast<int>(given.size())), 1);
  Dump("loaded", loaded);
  if (!loaded) return;
  SDL_Surface* shown = SDL_DisplayFormat(loaded);
  Dump("display", shown);
  // Blits straight from the loaded format too: conversion on the fly, keyed and not.
  Background(screen);
  Blits("unconverted", loaded, screen);
  SDL_SetColorKey(loaded, SDL_SRCCOLORKEY, SDL_MapRGB(loaded->format, 255, 0, 255));
  Dump("unconverted-keyed", loaded);
  Blits("unconverted-keyed", loaded, screen);
  SDL_FreeSurface(loaded);
  if (!shown) return;

  Background(screen);
  Blits("plain", shown, screen);
  SDL_SetColorKey(shown, SDL_SRCCOLORKEY, SDL_MapRGB(shown->format, 255, 0, 255));
  Dump("keyed", shown);
  Blits("keyed", shown, screen);
  // The ball's fade: per-surface alpha on a keyed strip, as the game sets it.
  static const int levels[] = {255, 0, 1, 7, 8, 9, 64, 100, 127, 128, 129, 200, 247, 248, 254, 255, 128};
  for (int level : levels) {
    Background(screen);
    SDL_SetAlpha(shown, SDL_SRCALPHA | SDL_RLEACCEL, static_cast<Uint8>(level));
    char what[32];
    std::snprintf(what, sizeof what, "alpha-%d", level);
    Blits(what, shown, screen);
  }
  // A changed key, then no key, after the run-length form was made.
  SDL_SetColorKey(shown, SDL_SRCCOLORKEY, SDL_MapRGB(shown->format, 0, 0, 0));
  Dump("rekeyed", shown);
  Blits("rekeyed", shown, screen);
  SDL_SetColorKey(shown, 0, 0);
  Dump("unkeyed", shown);
  Blits("unkeyed", shown, screen);
  SDL_FreeSurface(shown);
}

void Fills(SDL_Surface* screen) {
  static const SDL_Rect rects[] = {
      {0, 0, 640, 480}, {-10, -10, 30, 30}, {630, 470, 50, 50}, {100, 200, 0, 5}, {5, 6, 7, 8}};
  Uint32 colour = 0x1234;
  for (SDL_Rect r : rects) {
    SDL_FillRect(screen, &r, colour);
    Rect("filled", r);
    colour = colour * 7 + 0x3c1;
  }
  SDL_FillRect(screen, nullptr, 0);
  Dump("fills", screen);
}

// The trace tool's screenshots: the screen saved as a BMP file.
void Save(SDL_Surface* screen) {
  Background(screen);
  std::vector<std::uint8_t> buffer(1 << 20);
  SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
  const int status = SDL_SaveBMP_RW(screen, rw, 0);
  const int size = SDL_RWtell(rw);
  SDL_RWclose(rw);
  std::fprintf(out, "saved %d size %d %016llx\n", status, size,
               static_cast<unsigned long long>(Hash(buffer.data(), static_cast<std::size_t>(size))));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: bitmap_compare OUT BITMAP...\n", stderr);
    return 2;
  }
  out = std::fopen(argv[1], "w");
  if (!out) return 2;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Surface* screen = SDL_SetVideoMode(640, 480, 16, SDL_HWSURFACE | SDL_DOUBLEBUF);
  // As the game does; until then Debian's dummy driver shows its mouse pointer on the screen.
  SDL_ShowCursor(SDL_DISABLE);
  Dump("screen", screen);
  if (!screen) return 1;
  std::fprintf(out, "magenta %08x\n", static_cast<unsigned>(SDL_MapRGB(screen->format, 255, 0, 255)));
  for (int i = 2; i < argc; ++i) Bitmap(argv[i], screen);
  Fills(screen);
  Save(screen);
  SDL_Quit();
  return std::fclose(out) == 0 ? 0 : 1;
}
