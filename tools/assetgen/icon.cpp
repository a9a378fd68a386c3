// The game's icon: player 1 heading the ball, framed by a disc of beach sky.
#include <algorithm>
#include <cmath>

#include "art.h"
#include "canvas.h"

namespace {

// The icon shows this square of the character's frame units, whatever its size.
constexpr double kLeft = -15.0, kTop = -40.0, kSide = 104.0;
constexpr double kCx = kLeft + kSide / 2, kCy = kTop + kSide / 2, kDiscR = kSide / 2 - 3.0;
const Rgb kRim{30, 22, 28};

}  // namespace

RgbaImage MakeIcon(int size) {
  Canvas c(size, size, size / kSide, kLeft, kTop);
  Disc(c, kCx, kCy, kDiscR, Solid(kRim));
  Disc(c, kCx, kCy, kDiscR - 2.5, [](double, double y, Rgb) {
    // sky fading toward the horizon, sand below it
    if (y > kCy + 28.0) return Rgb{240, 214, 150};
    return Mix(Rgb{70, 150, 230}, Rgb{185, 225, 250}, std::clamp((y - kTop) / (kSide - 30.0), 0.0, 1.0));
  });
  // Frame 8: stretched up on tiptoe, looking at the ball right above.
  DrawCharacter(c, 1, 8);
  c.KeepOnly([](double x, double y) { return (x - kCx) * (x - kCx) + (y - kCy) * (y - kCy) <= kDiscR * kDiscR; });
  // The ball sits on the head and breaks out of the disc.
  DrawBall(c, 50.0, -13.0, 3);
  return c.ResolveRgba();
}
