// parvona-mathcheck: the C library's atan, sin, cos and cosf on every input the court
// meets, bit for bit, so that two builds' libraries can be compared by their output.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

// The court's own constants (court/contact.cpp, court/ball.cpp, court/geometry.h).
constexpr int HeadRadius = 48;
constexpr double HalfTurn = 3.1415;
constexpr float ServeAngle = 1.57075f;
constexpr int FadeTicks = 128;

uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

uint32_t Bits(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

void Line(const char* kind, double in, double out) {
  std::printf("%s %016llx %016llx\n", kind, static_cast<unsigned long long>(Bits(in)),
              static_cast<unsigned long long>(Bits(out)));
}

void LineF(const char* kind, float in, float out) {
  std::printf("%s %08lx %08lx\n", kind, static_cast<unsigned long>(Bits(in)), static_cast<unsigned long>(Bits(out)));
}

uint64_t Fold(uint64_t hash, uint32_t value) { return (hash ^ value) * 1099511628211u; }

}  // namespace

int main(int argc, char**) {
  if (argc != 1) {
    std::fputs("usage: parvona-mathcheck   (prints every libm result the court can meet)\n", stderr);
    return 2;
  }
  // A contact: the truncated head-to-ball offsets inside the head's circle give the
  // steepness |dy|/|dx| (dx = 0 is straight up), its atan, the launch angle stored as a
  // float on either side of the head, and sin and cos of that angle.
  std::set<uint32_t> angles;
  std::set<uint64_t> steepness;
  for (int dx = 0; dx < HeadRadius; ++dx) {
    for (int dy = 0; dy < HeadRadius; ++dy) {
      if (!(std::sqrt(static_cast<double>(dx * dx + dy * dy)) < static_cast<double>(HeadRadius))) continue;
      const double q = dx == 0 ? INFINITY : static_cast<double>(dy) / static_cast<double>(dx);
      if (!steepness.insert(Bits(q)).second) continue;
      const double t = std::atan(q);
      Line("atan", q, t);
      // The angles the court stores: what the game carries on from the contact.
      const float right = static_cast<float>(t);
      const float left = static_cast<float>(HalfTurn - t);
      LineF("angle", right, left);
      angles.insert(Bits(right));
      angles.insert(Bits(left));
    }
  }
  angles.insert(Bits(ServeAngle));
  // The serve swings from the last angle in steps of 0.1 rounded to float; its x takes
  // the cos of each step. Every angle also gives the ball's spin through cosf.
  std::set<uint32_t> swing;
  for (uint32_t bits : angles) {
    float angle;
    std::memcpy(&angle, &bits, sizeof angle);
    const double a = static_cast<double>(angle);
    const double sine = std::sin(a);
    const double cosine = std::cos(a);
    Line("sin", a, sine);
    Line("cos", a, cosine);
    // What a contact at this angle stores: the ball on the head's edge for every head
    // position the court allows, and more. (Its velocity, sin and cos times any float
    // speed in [2, 6], is beyond an emulator's minutes; docs/device.md has that count.)
    uint64_t contact = 1469598103934665603u;
    const double radius = static_cast<double>(HeadRadius);
    for (int h = -200; h <= 740; ++h) {
      contact = Fold(contact, Bits(static_cast<float>(static_cast<double>(h) - sine * radius)));
      contact = Fold(contact, Bits(static_cast<float>(static_cast<double>(h) + cosine * radius)));
    }
    std::printf("contact %08lx %016llx\n", static_cast<unsigned long>(bits), static_cast<unsigned long long>(contact));
    // The x the serve stores on each of its ticks, from either side, folded into one
    // number per starting angle (court/ball.cpp: the timer counts down from FadeTicks).
    uint64_t stored = 1469598103934665603u;
    const float start = angle;
    for (int t = FadeTicks; t >= 0; --t) {
      angle = static_cast<float>(static_cast<double>(angle) + 0.1);
      swing.insert(Bits(angle));
      if (t == 0) break;
      for (int serveX : {150, 470}) {
        const float x = static_cast<float>(std::cos(static_cast<double>(angle)) * t + serveX);
        stored = Fold(stored, Bits(x));
      }
    }
    std::printf("serve %08lx %016llx\n", static_cast<unsigned long>(Bits(start)),
                static_cast<unsigned long long>(stored));
  }
  for (uint32_t bits : swing) {
    float angle;
    std::memcpy(&angle, &bits, sizeof angle);
    Line("swing", static_cast<double>(angle), std::cos(static_cast<double>(angle)));
  }
  std::set<uint32_t> spins(angles);
  spins.insert(swing.begin(), swing.end());
  for (uint32_t bits : spins) {
    float angle;
    std::memcpy(&angle, &bits, sizeof angle);
    LineF("cosf", angle, cosf(angle));
  }
  return 0;
}
