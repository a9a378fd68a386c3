// The two big-headed players. Each is drawn facing the net: player 1 from the
// left looks right, player 2 from the right looks left. The head stays centred
// near frame (37, 37) with radius 23, where the court's contact rule feels it.
#include <cmath>

#include "art.h"
#include "canvas.h"

namespace {

const Rgb kInk{30, 22, 28};

struct Look {
  Rgb skin, shirt, trim, shorts, shoe, sole, hair;
  bool cap;  // player 2 wears a cap, player 1 a headband and spiky hair
  Rgb band;
};

const Look kPlayer1{{250, 206, 166}, {222, 48, 38}, {255, 250, 240}, {250, 250, 245}, {40, 40, 48},
                    {240, 240, 240}, {92, 52, 28},  false,           {255, 255, 255}};
const Look kPlayer2{{196, 136, 92}, {36, 110, 220}, {255, 214, 40}, {28, 40, 90},  {250, 250, 250},
                    {40, 160, 90},  {28, 24, 24},   true,           {255, 200, 30}};

struct Point {
  double x, y;
};

// Joint positions for one frame, drawn facing right; player 2 is mirrored.
constexpr double kHeadR = 23.0;

struct Pose {
  Point head;           // head centre
  double tilt;          // head rotation, radians, clockwise on screen when facing right
  Point shoulder, hip;  // torso axis
  Point farKnee, farFoot, nearKnee, nearFoot;
  Point farElbow, farHand, nearElbow, nearHand;
  Point eyeLook;    // where the pupils point
  int mouth;        // 0 smile, 1 open "o", 2 gritted
  double footTilt;  // toes down when stretching
  int impact;       // 0 none, else the hit pose: where the ball met the head
};

Pose Standing() {
  Pose p{};
  p.head = {37, 37};
  p.shoulder = {38, 67};
  p.hip = {38, 80};
  p.farKnee = {35, 94};
  p.farFoot = {34, 101};
  p.nearKnee = {42, 94};
  p.nearFoot = {43, 101};
  p.farElbow = {30, 75};
  p.farHand = {30, 84};
  p.nearElbow = {46, 75};
  p.nearHand = {47, 84};
  p.eyeLook = {1, 0};
  return p;
}

// Walk frames: a leg swing s from -1 to 1; the cycle 1,2,3,4,3,0,2 sweeps it
// out through 2 and 3 and back through 3, 0 and 2.
Pose Walking(double s) {
  Pose p = Standing();
  const double lift = 3.5 * (1.0 - std::fabs(s));
  p.nearFoot = {39 + 14 * s, 101 - (s > 0 ? lift : 0)};
  p.farFoot = {37 - 14 * s, 101 - (s <= 0 ? lift : 0)};
  p.nearKnee = {(41 + p.nearFoot.x) / 2 + 3, 93 - (s > 0 ? lift : 0)};
  p.farKnee = {(35 + p.farFoot.x) / 2 + 3, 93 - (s <= 0 ? lift : 0)};
  p.nearElbow = {42 - 6 * s, 75};
  p.nearHand = {43 - 12 * s, 83 - 2 * std::fabs(s)};
  p.farElbow = {34 + 6 * s, 75};
  p.farHand = {33 + 12 * s, 83 - 2 * std::fabs(s)};
  p.hip.y = 80 - 1.0 * (1.0 - std::fabs(s));
  return p;
}

Pose InTheAir() {
  Pose p = Standing();
  p.tilt = -0.12;
  p.farKnee = {44, 90};
  p.farFoot = {35, 97};
  p.nearKnee = {50, 89};
  p.nearFoot = {42, 96};
  p.farElbow = {25, 66};
  p.farHand = {17, 57};
  p.nearElbow = {52, 66};
  p.nearHand = {61, 57};
  p.eyeLook = {0.6, -0.8};
  p.mouth = 1;
  return p;
}

// Hit pose 1: the ball is behind, away from the net: lean back and look back up.
Pose HitBehind() {
  Pose p = Standing();
  p.head = {35, 37};
  p.tilt = -0.38;
  p.shoulder = {35, 67};
  p.hip = {39, 80};
  p.farKnee = {33, 94};
  p.farFoot = {27, 101};
  p.nearKnee = {48, 93};
  p.nearFoot = {51, 101};
  p.farElbow = {24, 70};
  p.farHand = {14, 64};
  p.nearElbow = {49, 71};
  p.nearHand = {59, 68};
  p.eyeLook = {-0.8, -0.7};
  p.mouth = 2;
  p.impact = 1;
  return p;
}

// Hit pose 2: the ball is right above: stretch up on tiptoe, arms wide.
Pose HitAbove() {
  Pose p = Standing();
  p.head = {37, 35};
  p.tilt = -0.2;
  p.shoulder = {38, 65};
  p.hip = {38, 78};
  p.farKnee = {35, 91};
  p.farFoot = {34, 99};
  p.nearKnee = {42, 91};
  p.nearFoot = {43, 99};
  p.farElbow = {23, 60};
  p.farHand = {14, 47};
  p.nearElbow = {53, 60};
  p.nearHand = {62, 47};
  p.eyeLook = {0, -1};
  p.mouth = 1;
  p.footTilt = 0.6;
  p.impact = 2;
  return p;
}

// Hit pose 3: the ball is in front, toward the net: lunge into the header.
Pose HitForward() {
  Pose p = Standing();
  p.head = {40, 38};
  p.tilt = 0.16;
  p.shoulder = {42, 67};
  p.hip = {36, 80};
  p.farKnee = {28, 92};
  p.farFoot = {20, 100};
  p.nearKnee = {49, 91};
  p.nearFoot = {50, 101};
  p.farElbow = {30, 74};
  p.farHand = {20, 79};
  p.nearElbow = {35, 75};
  p.nearHand = {25, 81};
  p.eyeLook = {1, -0.2};
  p.mouth = 2;
  p.impact = 3;
  return p;
}

Pose FramePose(int frame) {
  switch (frame) {
    case 0:
      return Walking(0.0);
    case 1:
      return Walking(-1.0);
    case 2:
      return Walking(-0.45);
    case 3:
      return Walking(0.45);
    case 4:
      return Walking(1.0);
    case 5:
      return Standing();
    case 6:
      return InTheAir();
    case 7:
      return HitBehind();
    case 8:
      return HitAbove();
    default:
      return HitForward();
  }
}

// Draws in a facing-right frame; player 2 is mirrored about the head's axis
// (x = 37), so both heads sit where the contact rule expects them.
class Figure {
 public:
  Figure(Canvas& c, bool mirrored) : c_(c), mirrored_(mirrored) {}

  double X(double x) const { return mirrored_ ? 74.0 - x : x; }
  void SetHead(Point centre, double tilt) {
    head_ = centre;
    cos_ = std::cos(tilt);
    sin_ = std::sin(tilt);
  }
  // A point given relative to the head centre, turned with the head.
  Point H(double u, double v) const { return {head_.x + u * cos_ - v * sin_, head_.y + u * sin_ + v * cos_}; }

  void Limb(Point a, Point b, double r, Rgb colour) {
    Capsule(c_, X(a.x), a.y, X(b.x), b.y, r + 1.5, Solid(kInk));
    Capsule(c_, X(a.x), a.y, X(b.x), b.y, r, Solid(colour));
  }
  void Blob(Point a, double rx, double ry, Rgb colour) {
    Ellipse(c_, X(a.x), a.y, rx + 1.5, ry + 1.5, Solid(kInk));
    Ellipse(c_, X(a.x), a.y, rx, ry, Solid(colour));
  }
  void FillIn(Point a, double rx, double ry, Rgb colour) { Ellipse(c_, X(a.x), a.y, rx, ry, Solid(colour)); }
  void Line(Point a, Point b, double r, Rgb colour) { Capsule(c_, X(a.x), a.y, X(b.x), b.y, r, Solid(colour)); }
  void Triangle(Point a, Point b, Point t, Rgb colour) {
    Polygon(c_, {X(a.x), a.y, X(b.x), b.y, X(t.x), t.y}, Solid(colour));
  }
  // Paints over the disc of radius r around the head wherever keep(u, v)
  // holds, (u, v) being head-relative coordinates that turn with the head.
  template <class Keep>
  void OverHead(double r, Keep keep, Rgb colour) {
    const double cx = X(head_.x), cy = head_.y, cs = cos_, sn = sin_;
    const bool m = mirrored_;
    c_.Fill(
        {cx - r, cy - r, cx + r, cy + r},
        [=](double x, double y) {
          const double dx = m ? cx - x : x - cx, dy = y - cy;
          const double u = dx * cs + dy * sn, v = -dx * sn + dy * cs;
          return u * u + v * v <= r * r && keep(u, v);
        },
        Solid(colour));
  }

 private:
  Canvas& c_;
  bool mirrored_;
  Point head_{};
  double cos_ = 1.0, sin_ = 0.0;
};

void DrawShoe(Figure& f, Point foot, double tilt, const Look& look) {
  const Point heel{foot.x - 2.5, foot.y + 2.0 - tilt * 2.5}, toe{foot.x + 4.0, foot.y + 2.0 + tilt * 2.5};
  f.Limb(heel, toe, 3.4, look.shoe);
  f.Line({heel.x - 0.5, heel.y + 2.4}, {toe.x + 0.5, toe.y + 2.4}, 1.2, look.sole);
}

void DrawLeg(Figure& f, const Pose& p, double hipOffset, Point knee, Point foot, const Look& look) {
  const Point hip{p.hip.x + hipOffset, p.hip.y + 5};
  f.Limb(hip, knee, 3.6, look.skin);
  f.Limb(knee, foot, 3.3, look.skin);
  DrawShoe(f, foot, p.footTilt, look);
}

void DrawArm(Figure& f, Point shoulder, Point elbow, Point hand, const Look& look) {
  f.Limb(shoulder, elbow, 3.8, look.shirt);
  f.Limb(elbow, hand, 3.1, look.skin);
  f.Blob(hand, 3.9, 3.9, look.skin);
}

void DrawTorso(Figure& f, const Pose& p, const Look& look) {
  f.Limb({p.hip.x - 0.5, p.hip.y + 1.5}, {p.hip.x + 0.5, p.hip.y + 1.5}, 7.6, look.shorts);
  f.Limb(p.shoulder, {p.hip.x, p.hip.y - 5}, 9.6, look.shirt);
  if (look.cap) {
    // a band across the chest
    const Point a{p.shoulder.x + (p.hip.x - p.shoulder.x) * 0.4, p.shoulder.y + (p.hip.y - p.shoulder.y) * 0.4};
    f.Line({a.x - 8.5, a.y}, {a.x + 8.5, a.y}, 1.8, look.trim);
  } else {
    // a stripe down the side of the shirt
    f.Line({p.shoulder.x - 2, p.shoulder.y - 4}, {p.hip.x - 2, p.hip.y - 2}, 2.0, look.trim);
  }
}

void DrawHair(Figure& f, const Look& look) {
  if (look.cap) {
    f.OverHead(
        kHeadR, [](double u, double v) { return u < -7 && v > -8 && v < 12 && u * 0.6 + v < 3; }, look.hair);
    return;
  }
  // spikes swept back, away from the face
  const double spikes[][3] = {{-100, -128, 15}, {-130, -158, 15}, {-158, -185, 13},
                              {-184, -208, 10}, {-72, -96, 13},   {-46, -64, 9}};
  constexpr double kDeg = 3.14159265358979323846 / 180.0;
  auto at = [&f](double deg, double r) { return f.H(r * std::cos(deg * kDeg), r * std::sin(deg * kDeg)); };
  for (const auto& s : spikes) {
    f.Triangle(at(s[0] - 21, kHeadR - 3), at(s[0] + 21, kHeadR - 3), at(s[1], kHeadR + s[2] + 2.4), kInk);
    f.Triangle(at(s[0] - 17, kHeadR - 3), at(s[0] + 17, kHeadR - 3), at(s[1], kHeadR + s[2]), look.hair);
  }
  f.Blob(f.H(0, 0), kHeadR, kHeadR, look.skin);
  f.OverHead(
      kHeadR, [](double u, double v) { return v < -12 - 0.6 * u; }, look.hair);
  f.OverHead(
      kHeadR, [](double u, double v) { return v >= -12 - 0.6 * u && v < -7 - 0.6 * u; }, look.band);
  f.OverHead(
      kHeadR, [](double u, double v) { return v >= -10.2 - 0.6 * u && v < -8.8 - 0.6 * u; }, look.shirt);
}

void DrawCap(Figure& f, const Look& look) {
  f.OverHead(
      kHeadR + 2.8, [](double u, double v) { return v < -4 - 0.15 * u; }, kInk);
  f.OverHead(
      kHeadR + 1.3, [](double u, double v) { return v < -5.5 - 0.15 * u; }, look.band);
  f.OverHead(
      kHeadR + 1.3, [](double u, double v) { return v < -5.5 - 0.15 * u && v > -9 - 0.15 * u; }, Shade(look.band, 0.8));
  f.Limb(f.H(1, -24), f.H(1, -24), 1.8, look.band);
  // visor toward the net
  f.Limb(f.H(15, -8), f.H(30, -6), 2.4, Shade(look.band, 0.85));
}

void DrawFace(Figure& f, const Pose& p, const Look& look) {
  // ear toward the back, nose sticking out on the side the player faces
  f.Blob(f.H(-8, 3), 3.0, 4.2, look.skin);
  f.FillIn(f.H(-8, 3), 1.2, 2.0, Shade(look.skin, 0.8));
  f.Blob(f.H(22, 3), 3.6, 3.4, look.skin);
  f.FillIn(f.H(19, 3), 3.4, 3.6, look.skin);
  f.FillIn(f.H(6, 8), 3.4, 2.2, Mix(look.skin, Rgb{235, 110, 90}, 0.35));
  for (const Point e : {f.H(8, -2), f.H(17, -3)}) {
    f.Blob(e, 3.4, 4.4, Rgb{255, 255, 255});
    f.FillIn({e.x + p.eyeLook.x * 1.4, e.y + p.eyeLook.y * 1.8}, 1.9, 2.5, kInk);
  }
  if (p.mouth == 2) {
    // effort: slanted brows and gritted teeth
    f.Line(f.H(4, -10), f.H(11, -8), 1.0, kInk);
    f.Line(f.H(14, -9), f.H(20, -11), 1.0, kInk);
    f.Limb(f.H(10, 12), f.H(17, 11), 1.2, Rgb{255, 255, 255});
  } else if (p.mouth == 1) {
    f.Blob(f.H(14, 12), 2.3, 2.9, Rgb{150, 40, 40});
  } else {
    for (int i = 0; i < 6; ++i) {
      const double a0 = 0.35 + i * 0.4, a1 = a0 + 0.4;
      f.Line(f.H(14 + 5 * std::cos(a0), 7 + 5 * std::sin(a0)), f.H(14 + 5 * std::cos(a1), 7 + 5 * std::sin(a1)), 0.9,
             kInk);
    }
  }
}

// Short strokes bursting from the spot where the ball met the head, so each
// hit pose says at a glance where the ball was.
void DrawImpact(Figure& f, const Pose& p) {
  if (p.impact == 0) return;
  const double centre[] = {0, -150, -92, -20};  // degrees, 0 = toward the net
  constexpr double kDeg = 3.14159265358979323846 / 180.0;
  for (const int k : {-1, 0, 1}) {
    const double a = (centre[p.impact] + 24.0 * k) * kDeg;
    const double c = std::cos(a), s = std::sin(a);
    const Point from{p.head.x + 27 * c, p.head.y + 27 * s}, to{p.head.x + 35 * c, p.head.y + 35 * s};
    f.Limb(from, to, 1.2, Rgb{255, 240, 120});
  }
}

void DrawFigure(Canvas& c, const Look& look, bool mirrored, int frame) {
  Figure f(c, mirrored);
  const Pose p = FramePose(frame);
  f.SetHead(p.head, p.tilt);
  DrawArm(f, {p.shoulder.x - 5, p.shoulder.y + 1}, p.farElbow, p.farHand, look);
  DrawLeg(f, p, -3, p.farKnee, p.farFoot, look);
  DrawLeg(f, p, 3, p.nearKnee, p.nearFoot, look);
  DrawTorso(f, p, look);
  if (look.cap) {
    f.Blob(p.head, kHeadR, kHeadR, look.skin);
    DrawHair(f, look);
    DrawCap(f, look);
  } else {
    DrawHair(f, look);
  }
  DrawFace(f, p, look);
  DrawArm(f, {p.shoulder.x + 4, p.shoulder.y + 1}, p.nearElbow, p.nearHand, look);
  DrawImpact(f, p);
}

Image CharacterFrame(const Look& look, bool mirrored, int frame) {
  Canvas c(kCharacterWidth, kCharacterHeight);
  DrawFigure(c, look, mirrored, frame);
  return c.ResolveKeyed();
}

}  // namespace

void DrawCharacter(Canvas& c, int player, int frame) {
  DrawFigure(c, player == 1 ? kPlayer1 : kPlayer2, player != 1, frame);
}

Image MakeCharacterStrip(int player) {
  const Look& look = player == 1 ? kPlayer1 : kPlayer2;
  Image strip(kCharacterWidth * kCharacterFrames, kCharacterHeight, kMagenta);
  for (int f = 0; f < kCharacterFrames; ++f) Paste(strip, CharacterFrame(look, player != 1, f), f * kCharacterWidth, 0);
  return strip;
}
