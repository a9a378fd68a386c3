// Pictures for the end-to-end tests: window captures, the game's bitmaps, and comparing them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
  uint8_t r, g, b;
};

struct Picture {
  int w = 0;
  int h = 0;
  std::vector<Rgb> pixels;
  Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y * w + x)]; }
  bool empty() const { return pixels.empty(); }
};

// A bitmap of data/ as 8-bit RGB; empty when it cannot be read.
Picture LoadArt(const std::string& path);

// Writes a binary PPM; returns false on failure.
bool SavePicture(const Picture& picture, const std::string& path);

// The game draws in 16 bits (5-6-5), so a captured pixel shows the art's
// colour to the top 5, 6 and 5 bits of red, green and blue.
bool SameColour(Rgb captured, Rgb art);

// Where a capture agrees with one of two backgrounds among the pixels in which they differ.
struct CourtCount {
  int differing = 0;
  int likeFirst = 0;
  int likeSecond = 0;
};
CourtCount CountCourt(const Picture& capture, const Picture& first, const Picture& second);
// True when the capture clearly shows `shown` rather than `other`.
bool ShowsCourt(const Picture& capture, const Picture& shown, const Picture& other);

// A strip of `frames` equal frames side by side, magenta being transparent.
struct Strip {
  Picture art;
  int frames = 1;
  int frameWidth() const { return art.w / frames; }
};

// Fraction of the frame's drawn (non-magenta) pixels that the capture shows
// at top-left (x, y); pixels off the capture count as not shown.
double FrameScore(const Picture& capture, const Strip& strip, int frame, int x, int y);

struct SpriteSpot {
  int x = 0;
  int y = 0;
  int frame = -1;
  double score = 0.0;
};
// The frame and top-left within [xMin, xMax] x [yMin, yMax] that the capture
// shows best.
SpriteSpot FindSprite(const Picture& capture, const Strip& strip, int xMin, int xMax, int yMin, int yMax);

// The court in a capture that shows it scaled: one pixel of each scale x scale block, the
// blocks starting at (x, y); w x h blocks (the court's own size). Empty when they do not fit.
Picture Shrink(const Picture& capture, int x, int y, int scale, int w = 640, int h = 480);
// Fraction of those blocks whose pixels are all of one colour: 1 for a sharp scale.
double SharpBlocks(const Picture& capture, int x, int y, int scale, int w = 640, int h = 480);
// Fraction of the capture's pixels outside the w x h area at (x, y) that are black.
double BlackOutside(const Picture& capture, int x, int y, int w, int h);
