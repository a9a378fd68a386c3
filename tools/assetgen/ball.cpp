// The beach ball: six coloured panels around a white cap, turning one full
// turn clockwise over 24 frames (the way it rolls when it flies to the right).
#include <cmath>

#include "art.h"
#include "canvas.h"

namespace {

constexpr double kHalfTurn = 3.14159265358979323846;
const Rgb kOutline{40, 30, 60};
const Rgb kPanels[6] = {{230, 40, 40},   {250, 250, 245}, {40, 110, 230},
                        {250, 250, 245}, {255, 200, 30},  {250, 250, 245}};

}  // namespace

void DrawBall(Canvas& c, double cx, double cy, int frame) {
  const double radius = 24.6;
  const double turn = 2.0 * kHalfTurn * frame / kBallFrames;
  Disc(c, cx, cy, radius, Solid(kOutline));
  Disc(c, cx, cy, radius - 1.6, [=](double x, double y, Rgb) {
    const double dx = x - cx, dy = y - cy;
    const double d = std::sqrt(dx * dx + dy * dy) / (radius - 1.6);
    // Panels curve slightly as they leave the cap, like seams on a sphere.
    double a = std::atan2(dy, dx) - turn - 0.55 * d;
    a = std::fmod(a, 2.0 * kHalfTurn);
    if (a < 0) a += 2.0 * kHalfTurn;
    const int panel = int(a / (kHalfTurn / 3.0)) % 6;
    Rgb col = d < 0.24 ? Rgb{250, 250, 245} : kPanels[panel];
    // Fixed lighting from the upper left: the pattern turns, the light stays.
    const double lx = (x - (cx - 8.0)) / radius, ly = (y - (cy - 9.0)) / radius;
    const double light = std::sqrt(lx * lx + ly * ly);
    double f = 1.12 - 0.34 * light * light;
    if (d > 0.86) f -= (d - 0.86) * 1.2;
    col = Shade(col, f);
    const double highlight = 1.0 - light * 3.2;
    if (highlight > 0.0) col = Mix(col, Rgb{255, 255, 255}, highlight * 0.85);
    return col;
  });
}

namespace {

Image BallFrame(int frame) {
  Canvas c(kBallSize, kBallSize);
  DrawBall(c, 25.0, 25.0, frame);
  return c.ResolveKeyed();
}

}  // namespace

Image MakeBallStrip() {
  Image strip(kBallSize * kBallFrames, kBallSize, kMagenta);
  for (int f = 0; f < kBallFrames; ++f) Paste(strip, BallFrame(f), f * kBallSize, 0);
  return strip;
}
