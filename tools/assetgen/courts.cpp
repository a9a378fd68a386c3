// The two courts: a beach by day (VsCpu) and a lit arena by night (TwoPlayer).
// Both put the ground line at y 430, the net at x 315..325 from y 240 down, and
// keep the corners behind the scores (x 20..90 and 550..620, y 10..60) plain.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "art.h"
#include "canvas.h"

namespace {

// Paints the two court backgrounds from back to front: sky or stands first, then the ground, and
// the net last. Solid shaders replace what lies below while tints and glows blend with it, so the
// order of calls is part of the picture. The wide background bands have to cover the whole canvas,
// because the final resolve averages every sample, painted or not. Scattered details draw their
// positions from one seeded generator per court, so adding or removing a draw moves everything
// drawn after it. Each finished court is then dithered to 16-bit colours.
constexpr int kW = ScreenWidth, kH = ScreenHeight;
constexpr double kGround = 430.0;

// A small fixed-seed generator, so the scenery is the same on every run.
struct Lcg {
  std::uint32_t state;
  std::uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    // Unsigned overflow wraps by design. The lowest bits of such a generator repeat after very few
    // steps, so they are dropped.
    return state >> 8;
  }
  // The result is at least 0 and below 1, so Range can return lo but stops short of hi.
  double Unit() { return double(Next() & 0xffffu) / 65536.0; }
  double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
};

Shader VerticalGradient(double y0, Rgb top, double y1, Rgb bottom) {
  // Heights outside y0 to y1 take the nearer end colour. The two heights must differ, as their
  // distance is the divisor.
  return [=](double, double y, Rgb) { return Mix(top, bottom, std::clamp((y - y0) / (y1 - y0), 0.0, 1.0)); };
}

// Light added around a point, falling off smoothly to nothing at `radius`.
Shader Glow(double cx, double cy, double radius, Rgb colour, double strength) {
  return [=](double x, double y, Rgb under) {
    const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / radius;
    // The square makes the light fade gently at the rim: halfway out, a strength of 0.6 leaves
    // 0.25 * 0.6 = 0.15.
    const double t = d >= 1.0 ? 0.0 : (1.0 - d) * (1.0 - d) * strength;
    return Mix(under, colour, t);
  };
}

Shader Tint(Rgb colour, double amount) {
  // Tinting the same spot twice deepens it, so overlapping shapes show.
  return [=](double, double, Rgb under) { return Mix(under, colour, amount); };
}

void Cloud(Canvas& c, double x, double y, double s) {
  const double puffs[][3] = {{-34, 6, 16}, {-16, -6, 22}, {8, -12, 26}, {30, -2, 19}, {46, 8, 13}, {0, 8, 20}};
  // All the bluish undersides go down before any white puff; in a single pass, one puff's
  // underside would cover its neighbour. Each row of the table is an x offset, a y offset and a
  // radius.
  for (const auto& p : puffs) Disc(c, x + p[0] * s, y + p[1] * s + 3, p[2] * s, Solid(Rgb{190, 215, 240}));
  for (const auto& p : puffs)
    Disc(c, x + p[0] * s, y + p[1] * s, p[2] * s,
         VerticalGradient(y - 30 * s, Rgb{255, 255, 255}, y + 20 * s, Rgb{215, 230, 245}));
}

// Side view of the net: a mesh band with a post, a white tape on top and a foot.
void Net(Canvas& c, Rgb post, Rgb shadow, bool night) {
  // The shadow comes first so that the net stands on top of it.
  Ellipse(c, 320, kGround + 3, 22, 4, Tint(shadow, 0.45));
  Rect(c, 315, 240, 325, kGround, Tint(Rgb{10, 10, 20}, night ? 0.25 : 0.18));
  c.Fill(
      {315, 246, 325, kGround},
      [](double x, double y) {
        // Two sets of diagonal lines, one unit wide and six apart, form the mesh. y - x is
        // negative here, and a negative remainder would pass b < 1 everywhere and fill the band.
        // Adding 600, a multiple of 6, prevents that without shifting the pattern.
        const double a = std::fmod(x + y, 6.0), b = std::fmod(y - x + 600.0, 6.0);
        return a < 1.0 || b < 1.0;
      },
      Solid(night ? Rgb{200, 205, 220} : Rgb{60, 60, 70}));
  Rect(c, 315, 244, 316, kGround, Solid(Rgb{30, 30, 40}));
  Rect(c, 324, 244, 325, kGround, Solid(Rgb{30, 30, 40}));
  // Lightening the left half and darkening the right makes the flat post look round.
  Rect(c, 318.5, 244, 321.5, kGround, [=](double x, double, Rgb) { return Shade(post, x < 320 ? 1.25 : 0.85); });
  // tape along the top, drawn as the visible edge the ball bounces on
  Rect(c, 315, 240, 325, 247, Solid(Rgb{30, 30, 40}));
  Rect(c, 316, 241, 324, 246, VerticalGradient(241, Rgb{255, 255, 255}, 246, Rgb{205, 210, 220}));
  Rect(c, 316, 247, 324, 249, Tint(Rgb{0, 0, 0}, 0.3));
  // foot of the post
  Rect(c, 315, kGround - 8, 325, kGround, VerticalGradient(kGround - 8, Shade(post, 0.9), kGround, Shade(post, 0.55)));
  Rect(c, 315, kGround - 9, 325, kGround - 8, Solid(Rgb{30, 30, 40}));
}

void Palm(Canvas& c, double baseX, double topX, double topY) {
  const Rgb bark{140, 95, 55};
  const int segments = 14;
  for (int i = 0; i < segments; ++i) {
    const double t0 = double(i) / segments, t1 = double(i + 1) / segments;
    // The weights 0.6 and 0.4 add up to 1, so the trunk starts at baseX and ends at topX. Halfway
    // up it has moved only 0.35 of the way, which bends it more towards the crown.
    auto px = [&](double t) { return baseX + (topX - baseX) * (t * t * 0.6 + t * 0.4); };
    auto py = [&](double t) { return 402.0 + (topY - 402.0) * t; };
    // The trunk tapers from radius 8 towards 5, and alternate segments are darker to suggest
    // rings.
    Capsule(c, px(t0), py(t0), px(t1), py(t1), 8.0 - 3.0 * t0, Solid(i % 2 ? bark : Shade(bark, 0.82)));
  }
  const double fronds[][2] = {{-70, 30}, {-55, -18}, {-15, -40}, {30, -32}, {65, -4}, {60, 34}, {-30, 45}};
  for (const auto& f : fronds) {
    for (int i = 0; i < 10; ++i) {
      const double t0 = i / 10.0, t1 = (i + 1) / 10.0;
      // The droop grows with the square of the distance and reaches 22 at the tip, so a frond
      // leaves the crown nearly straight and then bends down. Each piece starts where the last one
      // ended, leaving no gaps.
      const double sag0 = 22 * t0 * t0, sag1 = 22 * t1 * t1;
      Capsule(c, topX + f[0] * t0, topY + f[1] * t0 + sag0, topX + f[0] * t1, topY + f[1] * t1 + sag1,
              7.0 * (1.0 - t0) + 1.5, Solid(i % 2 ? Rgb{40, 140, 60} : Rgb{30, 115, 50}));
    }
  }
  // Painted after the fronds, to hide the point where they all meet.
  Disc(c, topX - 5, topY + 5, 5, Solid(Rgb{100, 70, 30}));
  Disc(c, topX + 4, topY + 6, 5, Solid(Rgb{120, 80, 35}));
}

void Umbrella(Canvas& c, double x, double y) {
  // The pole goes first so that the canopy covers its upper end.
  Capsule(c, x + 6, 405, x - 4, y, 2.2, Solid(Rgb{235, 235, 235}));
  std::vector<double> canopy;
  for (int i = 0; i <= 20; ++i) {
    // From half a turn to a full turn the sine is zero or negative, and y grows downwards, so the
    // points trace the upper half of an ellipse. The polygon's closing edge makes the flat rim.
    const double a = 3.14159265358979 * (1.0 + i / 20.0);
    canopy.push_back(x - 4 + 48 * std::cos(a));
    canopy.push_back(y + 6 + 26 * std::sin(a));
  }
  Polygon(c, canopy, [=](double px, double, Rgb) {
    // x - 52 is the canopy's left end, so the stripe number starts at 0 and is not negative; a
    // width of 96 gives eight stripes.
    const int stripe = int(std::floor((px - (x - 52)) / 12.0));
    return stripe % 2 ? Rgb{250, 250, 245} : Rgb{230, 60, 50};
  });
}

}  // namespace

Image MakeBeachCourt() {
  Canvas c(kW, kH);
  Rect(c, 0, 0, kW, 300, VerticalGradient(0, Rgb{38, 110, 205}, 300, Rgb{175, 222, 250}));
  // The disc has the glow's own radius, where the light has faded to nothing, so no edge shows.
  Disc(c, 430, 115, 120, Glow(430, 115, 120, Rgb{255, 250, 215}, 0.6));
  Disc(c, 430, 115, 30, Solid(Rgb{255, 250, 220}));
  Disc(c, 430, 115, 26, Solid(Rgb{255, 255, 240}));
  Cloud(c, 170, 120, 1.0);
  Cloud(c, 300, 60, 0.7);
  Cloud(c, 560, 185, 0.8);
  Cloud(c, 70, 215, 0.6);
  // far island on the horizon
  Ellipse(c, 120, 302, 95, 16, Solid(Rgb{110, 160, 170}));
  Ellipse(c, 170, 302, 50, 24, Solid(Rgb{100, 150, 165}));
  Rect(c, 0, 300, kW, 372, VerticalGradient(300, Rgb{40, 120, 185}, 372, Rgb{60, 175, 200}));
  Lcg rng{7};
  for (int i = 0; i < 40; ++i) {
    // y is drawn first because the length depends on it. Glints near the horizon shrink to about
    // 0.27 of their drawn length at y 306, while those at 366 grow to about 1.27.
    const double y = rng.Range(306, 366), x = rng.Range(0, kW), len = rng.Range(10, 40) * (y - 290) / 60;
    Capsule(c, x, y, x + len, y, 0.9, Tint(Rgb{230, 245, 255}, 0.45));
  }
  Rect(c, 0, 300, kW, 302, Tint(Rgb{255, 255, 255}, 0.35));
  // surf, wet sand and dry sand
  Rect(c, 0, 372, kW, kH, VerticalGradient(372, Rgb{225, 200, 150}, kH, Rgb{242, 212, 150}));
  // The two waves move the surf's edge by at most 5 around y 374, so it stays between 369 and 379,
  // inside the box. The box alone sets the upper limit.
  c.Fill(
      {0, 366, kW, 380},
      [](double x, double y) { return y < 374 + 3.0 * std::sin(x / 23.0) + 2.0 * std::sin(x / 9.0); },
      Solid(Rgb{245, 250, 250}));
  for (int i = 0; i < 18; ++i) {
    const double y = rng.Range(440, 476), x = rng.Range(-20, kW);
    Ellipse(c, x, y, rng.Range(30, 70), 2.2, Tint(Rgb{200, 165, 110}, 0.35));
  }
  Palm(c, 52, 98, 190);
  Umbrella(c, 592, 318);
  Ellipse(c, 590, 405, 40, 5, Tint(Rgb{150, 120, 80}, 0.35));
  // the court's ground line
  Rect(c, 0, kGround, kW, kGround + 3, Solid(Rgb{255, 255, 250}));
  Rect(c, 0, kGround + 3, kW, kGround + 5, Tint(Rgb{150, 120, 80}, 0.4));
  Net(c, Rgb{190, 190, 200}, Rgb{150, 120, 80}, false);
  return DitherTo565(c.Resolve());
}

Image MakeArenaCourt() {
  Canvas c(kW, kH);
  Rect(c, 0, 0, kW, 170, VerticalGradient(0, Rgb{8, 10, 28}, 170, Rgb{30, 34, 78}));
  // stands and crowd
  Rect(c, 0, 150, kW, 362, VerticalGradient(150, Rgb{35, 32, 70}, 362, Rgb{60, 50, 90}));
  Lcg rng{11};
  const Rgb shirts[] = {{200, 60, 60}, {60, 110, 200}, {230, 200, 70}, {240, 240, 240}, {70, 170, 110}, {230, 130, 50}};
  // Rows run from the back to the front, each overlapping the one behind. The last sits at y 353,
  // and the boards painted later hide the lower part of its bodies.
  for (int row = 0; row < 11; ++row) {
    const double y = 168 + row * 18.5;
    // Brightness rises from 0.30 in the back row to 0.65 in the front one.
    const double lit = 0.30 + 0.035 * row;
    const Rgb haze = Shade(Rgb{60, 52, 100}, 0.6 + 0.04 * row);
    Rect(c, 0, y + 9, kW, y + 11, Solid(Shade(Rgb{70, 60, 110}, 0.7 + 0.03 * row)));
    // Starting near the left edge and running 10 past the right one lets the screen cut through
    // spectators instead of leaving gaps at the sides.
    for (double x = rng.Range(-8, 4); x < kW + 10; x += rng.Range(15, 21)) {
      // muted, so the crowd stays behind the players
      const Rgb shirt = Mix(Shade(shirts[rng.Next() % 6], lit), haze, 0.45);
      const Rgb skin = Mix(Shade(rng.Next() % 2 ? Rgb{230, 180, 140} : Rgb{150, 100, 70}, lit), haze, 0.4);
      const double h = rng.Range(-2, 2);
      Ellipse(c, x, y + 12 + h, 8, 7, Solid(shirt));
      Disc(c, x, y + h, 5.6, Solid(skin));
      // The draw happens for every spectator, and about one in seven raises an arm.
      if (rng.Next() % 7 == 0) Capsule(c, x + 6, y + 6 + h, x + 9, y - 8 + h, 2.2, Solid(skin));  // a waving arm
    }
  }
  // light beams, then the lamps themselves
  for (const double lx : {200.0, 440.0}) {
    Polygon(c, {lx - 50, 40, lx + 50, 40, lx + 170, 430, lx - 170, 430}, [=](double x, double y, Rgb under) {
      // Divides by the beam's half-width at this height, which is 50 at y 40, 110 at 235 and 170
      // at 430. d is thus 0 on the axis and 1 at the slanted sides, where the light vanishes.
      const double d = std::fabs(x - lx) / (50 + 120 * (y - 40) / 390);
      return Mix(under, Rgb{230, 235, 255}, 0.12 * (1.0 - d));
    });
  }
  for (const double lx : {200.0, 440.0}) {
    Disc(c, lx, 42, 95, Glow(lx, 42, 95, Rgb{200, 215, 255}, 0.7));
    Rect(c, lx - 62, 24, lx + 62, 60, Solid(Rgb{40, 42, 55}));
    Rect(c, lx - 60, 26, lx + 60, 58, Solid(Rgb{70, 72, 90}));
    for (int i = 0; i < 4; ++i) {
      const double bx = lx - 45 + 30 * i;
      Disc(c, bx, 42, 12, Solid(Rgb{200, 210, 235}));
      Disc(c, bx, 42, 9, Solid(Rgb{255, 255, 250}));
    }
    Rect(c, lx - 3, 0, lx + 3, 24, Solid(Rgb{40, 42, 55}));
  }
  // advertising boards along the court
  const Rgb boards[] = {{30, 90, 200}, {210, 40, 50}, {250, 190, 30}, {30, 150, 90}};
  Rect(c, 0, 362, kW, 398, Solid(Rgb{20, 20, 30}));
  for (int i = 0; i < 6; ++i) {
    // Boards are 105 wide at a pitch of 107, so the dark backing shows as a gap of 2, and the
    // sixth ends at x 640. Colours repeat from the fifth board on.
    const double x0 = i * 107.0, x1 = x0 + 105.0;
    const Rgb b = boards[i % 4];
    Rect(c, x0, 362, x1, 398, VerticalGradient(362, Shade(b, 1.05), 398, Shade(b, 0.65)));
    Disc(c, x0 + 26, 380, 11, Solid(Rgb{250, 250, 250}));
    Disc(c, x0 + 26, 380, 7, Solid(b));
    Rect(c, x0 + 44, 374, x1 - 12, 379, Solid(Rgb{250, 250, 250}));
    Rect(c, x0 + 44, 383, x1 - 30, 387, Tint(Rgb{250, 250, 250}, 0.7));
  }
  Rect(c, 0, 398, kW, 400, Solid(Rgb{20, 20, 30}));
  // polished wooden floor with the lights mirrored in it
  Rect(c, 0, 400, kW, kH, VerticalGradient(400, Rgb{150, 90, 50}, kH, Rgb{205, 135, 75}));
  for (int i = 0; i < 9; ++i) Rect(c, 0, 404 + i * 9.0, kW, 405 + i * 9.0, Tint(Rgb{90, 50, 25}, 0.25));
  // The ellipse cuts the round glow down to a flat pool of light on the floor.
  for (const double lx : {200.0, 440.0}) Ellipse(c, lx, 452, 90, 22, Glow(lx, 452, 90, Rgb{255, 230, 200}, 0.35));
  Rect(c, 0, kGround, kW, kGround + 3, Solid(Rgb{250, 250, 250}));
  Net(c, Rgb{150, 155, 170}, Rgb{60, 30, 15}, true);
  // Dithering needs whole pixels, so it follows the resolve.
  return DitherTo565(c.Resolve());
}
