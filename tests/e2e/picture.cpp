// Pictures for the end-to-end tests: window captures, the game's bitmaps, and comparing them.
#include "picture.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

// Blits the bitmap into a 32-bit surface of known layout, so the loop reads any BMP depth or
// palette the same way. On failure the picture comes back empty.
Picture LoadArt(const std::string& path) {
  Picture picture;
  SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
  if (!loaded) return picture;
  SDL_Surface* rgb = SDL_CreateRGBSurface(SDL_SWSURFACE, loaded->w, loaded->h, 32, 0xff0000, 0xff00, 0xff, 0);
  if (rgb && SDL_BlitSurface(loaded, nullptr, rgb, nullptr) == 0) {
    picture.w = rgb->w;
    picture.h = rgb->h;
    for (int y = 0; y < rgb->h; ++y) {
      // Rows are pitch bytes apart, which may be more than w * 4, so the step is made in bytes
      // before the cast.
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch);
      for (int x = 0; x < rgb->w; ++x)
        picture.pixels.push_back(
            {static_cast<uint8_t>(row[x] >> 16), static_cast<uint8_t>(row[x] >> 8), static_cast<uint8_t>(row[x])});
    }
  }
  if (rgb) SDL_FreeSurface(rgb);
  SDL_FreeSurface(loaded);
  return picture;
}

bool SavePicture(const Picture& picture, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", picture.w, picture.h);
  for (const Rgb& p : picture.pixels) {
    // Written byte by byte, so the file does not depend on how Rgb is laid out in memory.
    const unsigned char bytes[3] = {p.r, p.g, p.b};
    std::fwrite(bytes, 1, 3, f);
  }
  return std::fclose(f) == 0;
}

// Compares only the 5, 6 and 5 bits a 16-bit screen keeps. An art red of 135 is stored there as 16
// and captured as 131; both shift down to 16 and match, while 136 gives 17 and does not.
bool SameColour(Rgb captured, Rgb art) {
  return (captured.r >> 3) == (art.r >> 3) && (captured.g >> 2) == (art.g >> 2) && (captured.b >> 3) == (art.b >> 3);
}

CourtCount CountCourt(const Picture& capture, const Picture& first, const Picture& second) {
  CourtCount count;
  // One index runs through all three pictures, so their sizes must agree. Otherwise nothing is
  // counted and ShowsCourt says no.
  if (capture.w != first.w || capture.h != first.h || first.w != second.w || first.h != second.h) return count;
  for (size_t i = 0; i < capture.pixels.size(); ++i) {
    // Colours the 16-bit screen cannot tell apart prove nothing.
    if (SameColour(first.pixels[i], second.pixels[i])) continue;
    ++count.differing;
    // The two courts differ at this pixel, so it can match one of them at most; under a sprite it
    // may match neither.
    if (SameColour(capture.pixels[i], first.pixels[i])) ++count.likeFirst;
    if (SameColour(capture.pixels[i], second.pixels[i])) ++count.likeSecond;
  }
  return count;
}

bool ShowsCourt(const Picture& capture, const Picture& shown, const Picture& other) {
  // Of 1000 differing pixels at least 500 must match the shown court and at most 20 the other.
  // Without the first condition a capture of the wrong size would pass, with 0 >= 0.
  const CourtCount c = CountCourt(capture, shown, other);
  // Sprites and scores cover part of the court; the other court must not show through anywhere.
  return c.differing > 0 && c.likeFirst * 2 >= c.differing && c.likeSecond * 50 <= c.differing;
}

namespace {

// Magenta marks the pixels that are not drawn. Near shades count too: (250, 2, 250) equals it in
// 16-bit colour.
bool Transparent(Rgb art) { return SameColour(art, {255, 0, 255}); }

// Drawn pixels of one frame, every `step`-th one.
std::vector<int> DrawnPixels(const Strip& strip, int frame, int step) {
  std::vector<int> offsets;
  const int fw = strip.frameWidth();
  // Counts drawn pixels only, so step 3 keeps the drawn pixels 0, 3, 6 and so on. Offsets are
  // relative to the frame, and Score takes them apart with the same frame width.
  int seen = 0;
  for (int y = 0; y < strip.art.h; ++y)
    for (int x = 0; x < fw; ++x)
      if (!Transparent(strip.art.at(frame * fw + x, y)) && seen++ % step == 0) offsets.push_back(y * fw + x);
  return offsets;
}

double Score(const Picture& capture, const Strip& strip, int frame, int x, int y, const std::vector<int>& drawn) {
  if (drawn.empty()) return 0.0;
  const int fw = strip.frameWidth();
  int shown = 0;
  for (int offset : drawn) {
    const int sx = offset % fw;
    const int sy = offset / fw;
    const int cx = x + sx;
    const int cy = y + sy;
    // A pixel outside the capture counts as a miss, because the divisor stays the full number: a
    // sprite half off the picture scores 0.5 at best.
    if (cx < 0 || cy < 0 || cx >= capture.w || cy >= capture.h) continue;
    if (SameColour(capture.at(cx, cy), strip.art.at(frame * fw + sx, sy))) ++shown;
  }
  return static_cast<double>(shown) / static_cast<double>(drawn.size());
}

}  // namespace

double FrameScore(const Picture& capture, const Strip& strip, int frame, int x, int y) {
  // Builds the pixel list anew on each call; FindSprite instead builds it once per frame and
  // reuses it for every position.
  return Score(capture, strip, frame, x, y, DrawnPixels(strip, frame, 1));
}

SpriteSpot FindSprite(const Picture& capture, const Strip& strip, int xMin, int xMax, int yMin, int yMax) {
  SpriteSpot best;
  for (int frame = 0; frame < strip.frames; ++frame) {
    // The sample's step follows from this count: 5000 drawn pixels give 5000 / 64 + 1 = 79, so 64
    // are sampled. The + 1 keeps the step from being 0 for a small frame.
    const std::vector<int> all = DrawnPixels(strip, frame, 1);
    // A sparse sample finds the candidates cheaply; the full frame decides.
    const std::vector<int> sample = DrawnPixels(strip, frame, static_cast<int>(all.size() / 64 + 1));
    for (int y = yMin; y <= yMax; ++y)
      for (int x = xMin; x <= xMax; ++x) {
        // Looser than the 0.8 and 0.9 the tests ask for, as a sample may come out worse than the
        // whole frame. If no position passes, the default spot is returned.
        if (Score(capture, strip, frame, x, y, sample) < 0.6) continue;
        const double score = Score(capture, strip, frame, x, y, all);
        // On a tie the first one found stays: lowest frame, then y, then x.
        if (score > best.score) best = {x, y, frame, score};
      }
  }
  return best;
}

Picture Shrink(const Picture& capture, int x, int y, int scale, int w, int h) {
  Picture shrunk;
  // An area that does not fit gives an empty picture, which ShowsCourt rejects, so polling goes on
  // while the window is still changing size.
  if (x < 0 || y < 0 || x + w * scale > capture.w || y + h * scale > capture.h) return shrunk;
  shrunk.w = w;
  shrunk.h = h;
  shrunk.pixels.reserve(static_cast<size_t>(w * h));
  // Takes each block's top-left pixel: at 2x from (320, 60), court pixel (10, 5) is read at (340,
  // 70). Whether the rest of the block agrees is for SharpBlocks to tell.
  for (int cy = 0; cy < h; ++cy)
    for (int cx = 0; cx < w; ++cx) shrunk.pixels.push_back(capture.at(x + cx * scale, y + cy * scale));
  return shrunk;
}

double SharpBlocks(const Picture& capture, int x, int y, int scale, int w, int h) {
  if (x < 0 || y < 0 || x + w * scale > capture.w || y + h * scale > capture.h || w * h == 0) return 0.0;
  // Exact, unlike SameColour: both colours come from the same capture, so there is no rounding to
  // allow for.
  const auto same = [](Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
  long sharp = 0;
  for (int cy = 0; cy < h; ++cy)
    for (int cx = 0; cx < w; ++cx) {
      const Rgb first = capture.at(x + cx * scale, y + cy * scale);
      bool uniform = true;
      // Walks the block row by row, at 2x (0,0), (1,0), (0,1), (1,1), and stops at the first odd
      // pixel.
      for (int k = 0; k < scale * scale && uniform; ++k)
        uniform = same(capture.at(x + cx * scale + k % scale, y + cy * scale + k / scale), first);
      sharp += uniform ? 1 : 0;
    }
  return static_cast<double>(sharp) / static_cast<double>(w * h);
}

double BlackOutside(const Picture& capture, int x, int y, int w, int h) {
  long outside = 0, black = 0;
  for (int py = 0; py < capture.h; ++py)
    for (int px = 0; px < capture.w; ++px) {
      if (px >= x && px < x + w && py >= y && py < y + h) continue;
      ++outside;
      const Rgb p = capture.at(px, py);
      black += p.r == 0 && p.g == 0 && p.b == 0 ? 1 : 0;
    }
  // When the court fills the capture nothing lies outside, and 1.0 lets ExpectScaledPicture use
  // the same check for a 2x window as for full screen.
  return outside ? static_cast<double>(black) / static_cast<double>(outside) : 1.0;
}
