// Stand-in artwork for tests: the game's bitmaps in their real sizes.
#include "fixture_data.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets/sprite_strips.h"

namespace {

struct FixtureBitmap {
  std::string name;  // in data/
  int width;
  int height;
  int frames;  // equal frames side by side, each with its own mark
  Uint8 red, green, blue;
  bool keyed;  // magenta around the marks, as the sprites' colour key wants
};

struct Colour {
  Uint8 red, green, blue;
};
// Told apart by colour: the courts, then the strips in their table's order.
constexpr Colour courtColours[] = {{40, 110, 60}, {60, 60, 130}};
constexpr Colour stripColours[] = {{240, 240, 240}, {200, 80, 40}, {40, 80, 200}, {250, 250, 0}};
static_assert(sizeof courtColours / sizeof courtColours[0] == CourtPictureCount, "a colour for each court");
static_assert(sizeof stripColours / sizeof stripColours[0] == SpriteStripCount, "a colour for each strip");

std::string FileName(const char* path) { return std::strrchr(path, '/') + 1; }

// The game's pictures in their real sizes: courts fill the screen, strips hold their
// frames at the size the art is drawn for.
std::vector<FixtureBitmap> Bitmaps() {
  std::vector<FixtureBitmap> bitmaps;
  for (int i = 0; i < CourtPictureCount; ++i) {
    const Colour c = courtColours[i];
    bitmaps.push_back({FileName(CourtPictures[i].path), ScreenWidth, ScreenHeight, 1, c.red, c.green, c.blue, false});
  }
  for (int i = 0; i < SpriteStripCount; ++i) {
    const SpriteStrip& s = SpriteStrips[i];
    const Colour c = stripColours[i];
    bitmaps.push_back({FileName(s.path), s.frames * s.artWidth, s.artHeight, s.frames, c.red, c.green, c.blue, true});
  }
  return bitmaps;
}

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
  for (const FixtureBitmap& b : Bitmaps())
    if (!WriteBitmap(data + "/" + b.name, b)) return false;
  return true;
}
