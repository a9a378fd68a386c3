// A supersampled drawing surface: shapes are painted in order, then each pixel
// averages its samples, so every edge comes out smooth.
#pragma once
#include <functional>
#include <vector>

#include "image.h"

// A shader returns the colour for a sample at (x, y) painted over `under`.
using Shader = std::function<Rgb(double x, double y, Rgb under)>;
using Inside = std::function<bool(double x, double y)>;

struct Box {
  double x0, y0, x1, y1;
};

class Canvas {
 public:
  static constexpr int kSub = 4;  // samples per pixel along each axis

  Canvas(int width, int height);
  // A view of the drawing plane: pixel (px, py) shows the drawing point
  // (originX + px / scale, originY + py / scale), so art made for one size can
  // be drawn at any other. Shapes, boxes and shaders stay in drawing units.
  Canvas(int width, int height, double scale, double originX, double originY);
  int Width() const { return width_; }
  int Height() const { return height_; }

  void Fill(const Box& box, const Inside& inside, const Shader& shader);
  // Forgets every sample outside `inside`, as if it had never been painted.
  void KeepOnly(const Inside& inside);

  // Every sample painted: each pixel is the mean of its samples.
  Image Resolve() const;
  // A sprite frame: a pixel at least half covered takes the mean of its covered
  // samples only, any other pixel is the magenta key, so no edge mixes with the key.
  Image ResolveKeyed() const;
  // An icon: covered samples give the colour, their share of the pixel its opacity.
  RgbaImage ResolveRgba() const;

 private:
  Image ResolvePixels(bool keyed) const;
  int width_, height_;
  double scale_ = 1.0, originX_ = 0.0, originY_ = 0.0;
  std::vector<Rgb> samples_;
  std::vector<unsigned char> covered_;
};

Shader Solid(Rgb colour);
Rgb Mix(Rgb a, Rgb b, double t);  // t = 0 gives a, t = 1 gives b
Rgb Shade(Rgb c, double factor);  // scales brightness; factor > 1 lightens

// Shapes.
void Disc(Canvas& c, double cx, double cy, double r, const Shader& s);
void Ellipse(Canvas& c, double cx, double cy, double rx, double ry, const Shader& s);
void Capsule(Canvas& c, double ax, double ay, double bx, double by, double r, const Shader& s);
void Rect(Canvas& c, double x0, double y0, double x1, double y1, const Shader& s);
void Polygon(Canvas& c, const std::vector<double>& xy, const Shader& s);

// Copies a picture into the canvas at (x, y), one pixel per kSub x kSub samples.
void Stamp(Canvas& c, const Image& picture, int x, int y, bool keyed);

// Quantises to the handheld's 16-bit colours with an ordered dither, so that
// gradients stay smooth when the game converts the picture to RGB565.
Image DitherTo565(const Image& image);
