// Stand-in artwork for tests: the game's six bitmaps in their real sizes.
#include "fixture_data.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cstdlib>

namespace {

struct FixtureBitmap {
  const char* name;
  int width;
  int height;
  int frames;  // equal frames side by side, each with its own mark
  Uint8 red, green, blue;
  bool keyed;  // magenta around the marks, as the sprites' colour key wants
};

constexpr FixtureBitmap bitmaps[] = {
    {"fondoA", 640, 480, 1, 40, 110, 60, false},      {"fondoB", 640, 480, 1, 60, 60, 130, false},
    {"pelota", 1200, 50, 24, 240, 240, 240, true},    {"personaje_1", 860, 107, 10, 200, 80, 40, true},
    {"personaje_2", 860, 107, 10, 40, 80, 200, true}, {"fuente", 350, 40, 10, 250, 250, 0, true},
};

bool WriteBitmap(const std::string& path, const FixtureBitmap& b) {
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, b.width, b.height, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  if (!s) return false;
  SDL_FillRect(s, nullptr,
               b.keyed ? SDL_MapRGB(s->format, 255, 0, 255) : SDL_MapRGB(s->format, b.red, b.green, b.blue));
  const int frameWidth = b.width / b.frames;
  for (int f = 0; f < b.frames; ++f) {
    // A bar whose height tells the frame apart, so drawn frames can be told apart too.
    const int barHeight = b.height * (f + 1) / (b.frames + 1);
    SDL_Rect bar = {static_cast<Sint16>(f * frameWidth + frameWidth / 4), static_cast<Sint16>(b.height - barHeight),
                    static_cast<Uint16>(frameWidth / 2), static_cast<Uint16>(barHeight)};
    SDL_FillRect(s, &bar, b.keyed ? SDL_MapRGB(s->format, b.red, b.green, b.blue) : SDL_MapRGB(s->format, 0, 0, 0));
  }
  const bool ok = SDL_SaveBMP(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace

bool WriteFixtureData(const std::string& dir) {
  const std::string data = dir + "/data";
  mkdir(dir.c_str(), 0755);
  mkdir(data.c_str(), 0755);
  for (const FixtureBitmap& b : bitmaps)
    if (!WriteBitmap(data + "/" + b.name + ".bmp", b)) return false;
  return true;
}
