// Loads bitmaps the game's way (header check first), converts, keys and blits them as the game
// does, and writes every surface's fields and pixels: built once on Debian's SDL and once on the
// handheld backend, so the two outputs must be the same bytes.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "byte_hash.h"
#include "formats/bmp_convert.h"

namespace {

FILE* out;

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
                     ByteHash(f->palette->colors, static_cast<std::size_t>(f->palette->ncolors) * sizeof(SDL_Color))));
  if (!s->pixels) {
    std::fprintf(out, " pixels null\n");
    return;
  }
  std::uint64_t h = 0;
  for (int y = 0; y < s->h; ++y)
    h = h * 31 + ByteHash(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch,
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

// A keyed strip of three frames: runs of every length from one pixel, some across frames.
SDL_Surface* KeyedStrip(SDL_Surface* screen) {
  const SDL_PixelFormat* f = screen->format;
  SDL_Surface* strip = SDL_CreateRGBSurface(SDL_SWSURFACE, 120, 37, 16, f->Rmask, f->Gmask, f->Bmask, f->Amask);
  if (!strip) return nullptr;
  const Uint32 key = SDL_MapRGB(strip->format, 255, 0, 255);
  SDL_FillRect(strip, nullptr, key);
  for (int i = 0; i < 60; ++i) {
    SDL_Rect r = {static_cast<Sint16>(i * 53 % 120), static_cast<Sint16>(i * 29 % 37),
                  static_cast<Uint16>(1 + i * 7 % 45), static_cast<Uint16>(1 + i * 11 % 9)};
    SDL_FillRect(strip, &r, 0x1000u + static_cast<Uint32>(i) * 0x321u);
  }
  SDL_SetColorKey(strip, SDL_SRCCOLORKEY, key);
  return strip;
}

// Changes a keyed strip's pixels in each way SDL allows after it was blitted, and blits it
// again each time: no pixel of its earlier picture may show through.
void Rewrites(const char* what, SDL_Surface* strip, SDL_Surface* screen) {
  char name[64];
  const Uint16 key = static_cast<Uint16>(strip->format->colorkey);
  Background(screen);
  std::snprintf(name, sizeof name, "%s-first", what);
  Blits(name, strip, screen);
  // Fills into it: a hole of key, a bar across the frames.
  SDL_Rect hole = {5, 3, 30, 20}, bar = {30, 17, 70, 4};
  SDL_FillRect(strip, &hole, key);
  SDL_FillRect(strip, &bar, 0x7bef);
  std::snprintf(name, sizeof name, "%s-filled", what);
  Blits(name, strip, screen);
  // Pixels written while it is locked: every seventh one swapped between key and a colour.
  SDL_LockSurface(strip);
  for (int y = 0; y < strip->h; ++y) {
    Uint16* row = reinterpret_cast<Uint16*>(static_cast<std::uint8_t*>(strip->pixels) + y * strip->pitch);
    for (int x = (y * 3) % 7; x < strip->w; x += 7)
      row[x] = row[x] == key ? static_cast<Uint16>(0x0841 * (x % 31)) : key;
  }
  SDL_UnlockSurface(strip);
  std::snprintf(name, sizeof name, "%s-locked", what);
  Blits(name, strip, screen);
  // A blit into it, from a piece of the screen.
  SDL_Rect from = {200, 100, 50, 30}, to = {60, 4, 0, 0};
  SDL_UpperBlit(screen, &from, strip, &to);
  std::snprintf(name, sizeof name, "%s-blitted", what);
  Blits(name, strip, screen);
  // A clip rectangle on the screen that cuts the frames inside their rows.
  SDL_Rect clip = {13, 7, 301, 203};
  SDL_SetClipRect(screen, &clip);
  std::snprintf(name, sizeof name, "%s-clipped", what);
  Blits(name, strip, screen);
  static const int inside[][2] = {{-3, -5}, {4, 11}, {-29, 17}, {287, 190}, {301, 180}};
  for (const auto& p : inside) {
    for (int n = 0; n < 3; ++n) {
      SDL_Rect source = {static_cast<Sint16>(n * 40 + 3), 2, 31, 33};
      SDL_Rect target = {static_cast<Sint16>(clip.x + p[0]), static_cast<Sint16>(clip.y + p[1]), 0, 0};
      const int status = SDL_UpperBlit(strip, &source, screen, &target);
      std::fprintf(out, "%s-clipped part %d -> %d ", what, n, status);
      Rect("", target);
    }
  }
  SDL_SetClipRect(screen, nullptr);
  Dump(name, screen);
}

// Keyed strips blitted, rewritten and blitted again: plain, and in run-length form at the
// ball's per-surface alpha levels.
void KeyedRewrites(SDL_Surface* screen) {
  static const int levels[] = {-1, 255, 128, 200};
  for (int level : levels) {
    SDL_Surface* strip = KeyedStrip(screen);
    if (!strip) return;
    char what[32];
    if (level < 0) {
      std::snprintf(what, sizeof what, "rewritten");
    } else {
      SDL_SetAlpha(strip, SDL_SRCALPHA | SDL_RLEACCEL, static_cast<Uint8>(level));
      std::snprintf(what, sizeof what, "rewritten-alpha-%d", level);
    }
    Rewrites(what, strip, screen);
    SDL_FreeSurface(strip);
  }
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
               static_cast<unsigned long long>(ByteHash(buffer.data(), static_cast<std::size_t>(size))));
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
  KeyedRewrites(screen);
  Fills(screen);
  Save(screen);
  SDL_Quit();
  return std::fclose(out) == 0 ? 0 : 1;
}
