// Bitmaps and sprite strips: k equal frames side by side in one surface.
#include "present/bitmap.h"

#include <vector>

#include "present/bitmap_form.h"
#include "present/data_file.h"
#include "present/video_mode.h"

SDL_Surface* LoadBitmap(const char* path, int colourKey) {
  std::vector<std::uint8_t> bytes;
  if (!ReadDataFile(path, bytes)) return nullptr;
  return LoadBitmapFromMemory(bytes.data(), bytes.size(), colourKey);
}

SDL_Surface* LoadBitmapFromMemory(const std::uint8_t* bytes, std::size_t size, int colourKey) {
  // A damaged header can crash SDL's loader or a later blit: such a file
  // counts as one that did not load.
  std::vector<std::uint8_t> storage;
  if (BitmapForSdl(bytes, size, storage) != BmpFault::None) return nullptr;
  SDL_Surface* loaded = SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes, static_cast<int>(size)), 1);
  if (!loaded) return nullptr;
  SDL_Surface* surface = loaded;
  // Converting once at load time makes every later blit a same-format copy.
  if (SDL_Surface* converted = ConvertForCourt(loaded)) {
    SDL_FreeSurface(loaded);
    surface = converted;
  }
  if (colourKey) SDL_SetColorKey(surface, SDL_SRCCOLORKEY, SDL_MapRGB(surface->format, 255, 0, 255));
  return surface;
}

int BlitFrame(SDL_Surface* strip, int n, SDL_Surface* destination, int x, int y, int k) {
  const int fw = strip->w / k;
  // SDL's rectangles hold 16-bit fields; values are truncated into them.
  SDL_Rect source = {static_cast<Sint16>(n * fw), 0, static_cast<Uint16>(fw), static_cast<Uint16>(strip->h)};
  SDL_Rect target = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
  return SDL_UpperBlit(strip, &source, destination, &target);
}
