// Supersampled painting of simple shapes and the resolve to pixels.
#include "canvas.h"

#include <algorithm>
#include <cmath>

// Paints shapes into a grid of 4 x 4 samples per pixel, with a flag beside each sample telling
// whether a shape has covered it. The shape helpers hand Fill a bounding box, an inside test and a
// shader, and Fill overwrites samples in call order, so later shapes lie on top. Resolving comes
// last and turns each pixel's samples into one colour, with the flags deciding what counts as
// sprite or opacity. The 565 dither works on a finished image, not on samples.
Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      samples_(std::size_t(width * kSub) * std::size_t(height * kSub), kMagenta),
      covered_(samples_.size(), 0) {}

// The scale must not be zero, since sample positions are divided by it. With scale 2 and originX
// 10, pixel 4 shows drawing x 12.
Canvas::Canvas(int width, int height, double scale, double originX, double originY) : Canvas(width, height) {
  scale_ = scale;
  originX_ = originX;
  originY_ = originY;
}

void Canvas::Fill(const Box& box, const Inside& inside, const Shader& shader) {
  const int sw = width_ * kSub, sh = height_ * kSub;
  // At scale 1 and origin 0 these are exactly the plain pixel sums.
  const double perUnit = scale_ * kSub;
  // Rounding outwards may admit a few samples beyond the box, so the inside test has the final
  // word. A box edge at 10.3, at scale 1 and origin 0, starts at sample 41. A box wholly off the
  // canvas leaves an empty range, and nothing is painted.
  const int i0 = std::max(0, int(std::floor((box.x0 - originX_) * perUnit)));
  const int j0 = std::max(0, int(std::floor((box.y0 - originY_) * perUnit)));
  const int i1 = std::min(sw - 1, int(std::ceil((box.x1 - originX_) * perUnit)));
  const int j1 = std::min(sh - 1, int(std::ceil((box.y1 - originY_) * perUnit)));
  for (int j = j0; j <= j1; ++j) {
    const double y = originY_ + (j + 0.5) / kSub / scale_;
    for (int i = i0; i <= i1; ++i) {
      // Samples are tested at their centres: at scale 1, the first pixel's four lie at 0.125,
      // 0.375, 0.625 and 0.875.
      const double x = originX_ + (i + 0.5) / kSub / scale_;
      if (!inside(x, y)) continue;
      const std::size_t k = std::size_t(j) * std::size_t(sw) + std::size_t(i);
      // The shader receives the colour already there, which is the magenta key where nothing was
      // painted. Blending shaders therefore need a painted background.
      samples_[k] = shader(x, y, samples_[k]);
      covered_[k] = 1;
    }
  }
}

void Canvas::KeepOnly(const Inside& inside) {
  const int sw = width_ * kSub, sh = height_ * kSub;
  for (int j = 0; j < sh; ++j)
    for (int i = 0; i < sw; ++i) {
      const double x = originX_ + (i + 0.5) / kSub / scale_, y = originY_ + (j + 0.5) / kSub / scale_;
      // Clears the flag alone; the colour stays in samples_. The keyed and RGBA resolves go by the
      // flag.
      if (!inside(x, y)) covered_[std::size_t(j) * std::size_t(sw) + std::size_t(i)] = 0;
    }
}

namespace {

struct Sum {
  int r = 0, g = 0, b = 0, n = 0;
  void Add(Rgb c) {
    r += c.r;
    g += c.g;
    b += c.b;
    ++n;
  }
  Rgb Mean() const {
    // Adding n / 2 rounds to nearest: a sum of 10 over 4 samples gives 3. Callers must make sure
    // that n is above zero.
    return Rgb{std::uint8_t((r + n / 2) / n), std::uint8_t((g + n / 2) / n), std::uint8_t((b + n / 2) / n)};
  }
};

// The sub-samples of pixel (x, y) on a canvas `width` pixels wide: all of them,
// or only those a shape covered.
Sum PixelSamples(const std::vector<Rgb>& samples, const std::vector<unsigned char>& covered, int width, int x, int y,
                 bool coveredOnly) {
  constexpr int sub = Canvas::kSub;
  Sum sum;
  const int sw = width * sub;
  for (int j = 0; j < sub; ++j)
    for (int i = 0; i < sub; ++i) {
      const std::size_t k = std::size_t(y * sub + j) * std::size_t(sw) + std::size_t(x * sub + i);
      if (!coveredOnly || covered[k]) sum.Add(samples[k]);
    }
  return sum;
}

}  // namespace

Image Canvas::Resolve() const { return ResolvePixels(false); }

Image Canvas::ResolveKeyed() const { return ResolvePixels(true); }

Image Canvas::ResolvePixels(bool keyed) const {
  Image out(width_, height_, kMagenta);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const Sum sum = PixelSamples(samples_, covered_, width_, x, y, keyed);
      // Keyed pixels need 8 of their 16 samples covered; with 7 the pixel keeps the key from the
      // image's initial fill.
      if (!keyed || 2 * sum.n >= kSub * kSub) out.At(x, y) = sum.Mean();
    }
  return out;
}

RgbaImage Canvas::ResolveRgba() const {
  RgbaImage out(width_, height_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const Sum sum = PixelSamples(samples_, covered_, width_, x, y, true);
      if (sum.n == 0) continue;
      const Rgb c = sum.Mean();
      const int total = kSub * kSub;
      // The colour is not multiplied by the opacity. Eight covered samples of 16 give an alpha of
      // (2040 + 8) / 16 = 128.
      out.At(x, y) = Rgba{c.r, c.g, c.b, std::uint8_t((255 * sum.n + total / 2) / total)};
    }
  return out;
}

Shader Solid(Rgb colour) {
  return [colour](double, double, Rgb) { return colour; };
}

namespace {

// Clamping before the narrowing cast keeps an overshoot from wrapping round to a wrong shade.
std::uint8_t Clamp8(double v) { return std::uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

Rgb Mix(Rgb a, Rgb b, double t) {
  return Rgb{Clamp8(a.r + (b.r - a.r) * t), Clamp8(a.g + (b.g - a.g) * t), Clamp8(a.b + (b.b - a.b) * t)};
}

Rgb Shade(Rgb c, double factor) {
  // Up to 1 the channels are multiplied; above 1 the excess is a blend towards white, so even
  // black gets lighter. A channel of 100 at factor 1.25 becomes 139, not 125.
  if (factor <= 1.0) return Rgb{Clamp8(c.r * factor), Clamp8(c.g * factor), Clamp8(c.b * factor)};
  return Mix(c, Rgb{255, 255, 255}, std::min(1.0, factor - 1.0));
}

void Disc(Canvas& c, double cx, double cy, double r, const Shader& s) {
  c.Fill(
      {cx - r, cy - r, cx + r, cy + r},
      [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }, s);
}

void Ellipse(Canvas& c, double cx, double cy, double rx, double ry, const Shader& s) {
  c.Fill(
      {cx - rx, cy - ry, cx + rx, cy + ry},
      [=](double x, double y) {
        const double u = (x - cx) / rx, v = (y - cy) / ry;
        return u * u + v * v <= 1.0;
      },
      s);
}

void Capsule(Canvas& c, double ax, double ay, double bx, double by, double r, const Shader& s) {
  const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
  c.Fill(
      {std::min(ax, bx) - r, std::min(ay, by) - r, std::max(ax, bx) + r, std::max(ay, by) + r},
      [=](double x, double y) {
        // t is the nearest point's place along the segment; clamping it rounds the ends. When both
        // ends coincide, t stays 0 and the shape is a disc, with no division by zero.
        double t = len2 > 0.0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double px = ax + t * dx - x, py = ay + t * dy - y;
        return px * px + py * py <= r * r;
      },
      s);
}

void Rect(Canvas& c, double x0, double y0, double x1, double y1, const Shader& s) {
  // The right and bottom edges are excluded, so rectangles that share an edge never paint the same
  // sample twice, which would show with a tint.
  c.Fill(
      {x0, y0, x1, y1}, [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }, s);
}

void Polygon(Canvas& c, const std::vector<double>& xy, const Shader& s) {
  Box box{1e9, 1e9, -1e9, -1e9};
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
    box.x0 = std::min(box.x0, xy[i]);
    box.x1 = std::max(box.x1, xy[i]);
    box.y0 = std::min(box.y0, xy[i + 1]);
    box.y1 = std::max(box.y1, xy[i + 1]);
  }
  c.Fill(
      box,
      [&xy](double x, double y) {
        bool in = false;
        const std::size_t n = xy.size() / 2;
        // Starting j at the last vertex closes the outline without repeating the first point.
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
          const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
          // Even-odd rule: each edge crossed to the right of the sample flips the answer. The
          // first test rejects horizontal edges, so the division never sees yj equal to yi.
          if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
      },
      s);
}

void Stamp(Canvas& c, const Image& picture, int x, int y, bool keyed) {
  c.Fill(
      {double(x), double(y), double(x + picture.width) - 1e-9, double(y + picture.height) - 1e-9},
      [&](double sx, double sy) {
        const int px = int(sx) - x, py = int(sy) - y;
        // The box rounds outwards, so samples just past the picture's edge arrive here and must be
        // refused before At is called.
        if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) return false;
        return !(keyed && picture.At(px, py) == kMagenta);
      },
      [&](double sx, double sy, Rgb) { return picture.At(int(sx) - x, int(sy) - y); });
}

Image DitherTo565(const Image& image) {
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  Image out(image.width, image.height, kMagenta);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Rgb p = image.At(x, y);
      const int t = kBayer[y & 3][x & 3];  // threshold in sixteenths
      // level = floor(v * maxLevel / 255 + (t + 0.5) / 16), all in integers
      auto level = [t](int v, int maxLevel) {
        // A level's fraction decides how many of the 16 thresholds round up. For v = 128 and
        // maxLevel 31 the exact level is 15.56, so thresholds 0 to 6 give 15 and 7 to 15 give 16.
        // Values 0 and 255 come out unchanged at every threshold.
        return std::min(maxLevel, (v * maxLevel * 32 + 255 * (2 * t + 1)) / (255 * 32));
      };
      const int r = level(p.r, 31), g = level(p.g, 63), b = level(p.b, 31);
      // Repeating the top bits below widens a level to the full 0 to 255 range: 31 becomes 255 and
      // 16 becomes 132. Dropping those low bits again returns the same level.
      out.At(x, y) =
          Rgb{std::uint8_t((r << 3) | (r >> 2)), std::uint8_t((g << 2) | (g >> 4)), std::uint8_t((b << 3) | (b >> 2))};
    }
  return out;
}
