// The score digits: thick rounded strokes, a warm gradient fill and a dark
// outline with a drop shadow, so they read on the bright beach sky and the dark arena.
#include <cmath>
#include <vector>

#include "art.h"
#include "canvas.h"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

struct Stroke {
  std::vector<double> xy;  // polyline through the centre of the stroke
};

Stroke Line(double x0, double y0, double x1, double y1) { return Stroke{{x0, y0, x1, y1}}; }

// Angles in degrees, screen convention: 0 right, 90 down, -90 up.
Stroke Arc(double cx, double cy, double rx, double ry, double a0, double a1) {
  Stroke s;
  // The loop is inclusive, so 48 segments have 49 points and both end angles are reached; a sweep
  // from 0 to 360 comes back to its first point and closes the ring.
  const int steps = 48;
  for (int i = 0; i <= steps; ++i) {
    const double a = (a0 + (a1 - a0) * i / steps) * kDeg;
    s.xy.push_back(cx + rx * std::cos(a));
    s.xy.push_back(cy + ry * std::sin(a));
  }
  return s;
}

// Centre lines stay within x 8 to 27 and y 8.5 to 39.5, leaving room for the width that Draw adds.
std::vector<Stroke> Glyph(int digit) {
  switch (digit) {
    case 0:
      return {Arc(17.5, 24, 9.5, 15.5, 0, 360)};
    case 1:
      return {Line(19.5, 8.5, 19.5, 39.5), Line(19.5, 8.5, 12, 14.5)};
    case 2:
      // The arc ends at 25 degrees, about (26.1, 20.6), which is where the diagonal starts; moving
      // one means moving the other.
      return {Arc(17.5, 17, 9.5, 8.5, -180, 25), Line(26.1, 20.6, 9, 39.5), Line(9, 39.5, 26.5, 39.5)};
    case 3:
      return {Arc(17.5, 15.8, 8.5, 7.3, -165, 90), Arc(17.5, 31.4, 9.5, 8.1, -90, 165)};
    case 4:
      return {Line(22, 8.5, 8.5, 30.5), Line(8.5, 30.5, 27, 30.5), Line(22, 17, 22, 39.5)};
    case 5:
      return {Line(26, 8.5, 11.5, 8.5), Line(11.5, 8.5, 10, 22.5), Arc(17, 29.5, 9.5, 10, -145, 150)};
    case 6:
      return {Arc(17.5, 29.5, 9.5, 10, 0, 360), Arc(27, 29.5, 19, 21, 180, 258)};
    case 7:
      return {Line(8.5, 8.5, 26.5, 8.5), Line(26.5, 8.5, 14.5, 39.5)};
    case 8:
      return {Arc(17.5, 15.5, 7.8, 7, 0, 360), Arc(17.5, 31, 9.5, 8.5, 0, 360)};
    // Takes 9 and every value without a case. The tail starts at 0 degrees on (27, 18.5), the
    // bowl's right edge, and swings down to about (12, 39).
    default:
      return {Arc(17.5, 18.5, 9.5, 10, 0, 360), Arc(8, 18.5, 19, 21, 0, 78)};
  }
}

// Steps one point at a time, so each segment starts where the last one ended; a polyline of fewer
// than two points draws nothing.
void Draw(Canvas& c, const std::vector<Stroke>& glyph, double dx, double dy, double r, const Shader& s) {
  for (const Stroke& st : glyph)
    for (std::size_t i = 0; i + 3 < st.xy.size(); i += 2)
      Capsule(c, st.xy[i] + dx, st.xy[i + 1] + dy, st.xy[i + 2] + dx, st.xy[i + 3] + dy, r, s);
}

Image DigitFrame(int digit) {
  Canvas c(kDigitWidth, kDigitHeight);
  const std::vector<Stroke> glyph = Glyph(digit);
  const double stroke = 4.6, outline = 2.4;
  // Painted back to front: shadow, outline, then the fill, which is 2.4 narrower and so leaves the
  // outline showing around it.
  Draw(c, glyph, 0.8, 1.0, stroke + outline, Solid(Rgb{10, 10, 30}));
  Draw(c, glyph, 0.0, 0.0, stroke + outline, Solid(Rgb{25, 25, 60}));
  Draw(c, glyph, 0.0, 0.0, stroke, [](double, double y, Rgb) {
    // t is 0 at y = 4, 0.5 at 24 and 1 at 44, so the middle yellow falls at y = 24, where both
    // halves meet in the same colour.
    const double t = (y - 4.0) / 40.0;
    return t < 0.5 ? Mix(Rgb{255, 255, 235}, Rgb{255, 222, 60}, t * 2.0)
                   : Mix(Rgb{255, 222, 60}, Rgb{255, 140, 20}, (t - 0.5) * 2.0);
  });
  return c.ResolveKeyed();
}

}  // namespace

Image MakeDigitStrip() {
  Image strip(kDigitWidth * kDigitFrames, kDigitHeight, kMagenta);
  for (int d = 0; d < kDigitFrames; ++d) Paste(strip, DigitFrame(d), d * kDigitWidth, 0);
  return strip;
}
