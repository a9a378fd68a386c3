// Arbitrary bytes through the game's bitmap loading paths (check, RLE decoding, the browser's plain
// form), then drawn the ways the game draws.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include <vector>

#include "formats/bmp_plain.h"
#include "formats/le_bytes.h"
#include "present/bitmap.h"
#include "present/draw.h"

namespace {

SDL_Surface* screen = nullptr;

// Every kind of blit the game makes: the background, strip frames at the
// screen's edges, and the ball's faded frame.
void DrawLikeTheGame(SDL_Surface* bitmap) {
  DrawBackground(screen, bitmap);
  for (int k : {24, 10}) {
    BlitFrame(bitmap, 0, screen, -20, -20, k);
    BlitFrame(bitmap, k - 1, screen, 600, 440, k);
  }
  SDL_SetAlpha(bitmap, SDL_SRCALPHA, 128);
  BlitFrame(bitmap, 3, screen, 300, 200, 24);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  // The conversion to the display format needs the video mode set first.
  if (SDL_Init(SDL_INIT_VIDEO) != 0) abort();
  screen = SDL_SetVideoMode(640, 480, 16, SDL_HWSURFACE | SDL_DOUBLEBUF);
  if (!screen) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The browser's way in: a file the game accepts becomes exactly its pixels in the plain form.
  std::vector<std::uint8_t> plain;
  if (PlainBitmap(data, size, plain) == BmpFault::None) {
    const std::uint64_t w = Le32(plain.data() + 18), h = 0u - Le32(plain.data() + 22);
    if (plain.size() != PlainBitmapPixelOffset + w * (h & 0xFFFFFFFFu) * 4) abort();
  } else if (!plain.empty()) {
    abort();
  }
  // Backgrounds load without the colour key, strips with it: odd sizes take the strips' way.
  SDL_Surface* bitmap = LoadBitmapFromMemory(data, size, static_cast<int>(size % 2));
  if (bitmap) {
    DrawLikeTheGame(bitmap);
    SDL_FreeSurface(bitmap);
  }
  return 0;
}
