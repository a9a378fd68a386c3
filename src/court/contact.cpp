// Heading the ball: when a head touches it, where it goes and how fast.
#include "court/contact.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "app/scoreboard.h"
#include "court/ball.h"
#include "court/player.h"
#include "present/sound.h"

namespace {

constexpr int HeadRadius = 48;
constexpr double HalfTurn = 3.1415;

// Differences are taken in single precision and truncated; this widens the
// head by up to a pixel on the diagonals, which the game's feel depends on.
int TruncatedDifference(int head, float ball) { return static_cast<int>(static_cast<float>(head) - ball); }

// The slope of the line from head to ball; a ball right on the head's
// centre has no direction, and is sent straight up like one directly above.
double Steepness(int dx, int dy) {
  if (dx == 0) return std::numeric_limits<double>::infinity();
  return static_cast<double>(std::abs(dy)) / static_cast<double>(std::abs(dx));
}

float NextSpeed(float speed, const Player& player, float bx) {
  const float px = static_cast<float>(player.x);
  switch (player.state) {
    case Idle:
      return static_cast<float>(static_cast<double>(speed) * 0.6);
    case WalkRight:
      return bx > px ? speed * 1.5f : speed * 0.5f;
    case WalkLeft:
      return bx < px ? speed * 1.5f : speed * 0.5f;
    case Jump:
      return static_cast<float>(static_cast<double>(speed) * 1.2);
    default:
      return speed;
  }
}

}  // namespace

bool InHeadCircle(int hx, int hy, float bx, float by, int radius) {
  const int dx = TruncatedDifference(hx, bx);
  const int dy = TruncatedDifference(hy, by);
  return std::sqrt(static_cast<double>(dx * dx + dy * dy)) < static_cast<double>(radius);
}

void SetHitPose(Player* player, int bx) {
  const int d = player->x - bx;
  int pose;
  // The pose faces the net, and the net side is where the ball's half ends.
  if (bx < 320) {
    pose = d > 20 ? 1 : (d >= -20 ? 2 : 3);
  } else {
    pose = d > 20 ? 3 : (d < -20 ? 1 : 2);
  }
  player->hitPose = pose;
  player->hitTimer = 20;
}

void HeadBall(Ball* ball, Player* player, Scoreboard* scoreboard) {
  const int hx = player->x - 6;
  const int hy = player->y - 70;
  if (!InHeadCircle(hx, hy, ball->x, ball->y, HeadRadius)) return;

  const double q = Steepness(TruncatedDifference(hx, ball->x), TruncatedDifference(hy, ball->y));
  if (static_cast<float>(hx) < ball->x)
    ball->angle = static_cast<float>(std::atan(q));
  else
    ball->angle = static_cast<float>(HalfTurn - std::atan(q));
  const double a = static_cast<double>(ball->angle);

  ball->y = static_cast<float>(static_cast<double>(hy) - std::sin(a) * 48.0);
  ball->x = static_cast<float>(static_cast<double>(hx) + std::cos(a) * 48.0);

  // This contact launches at the speed the previous one set.
  const double s = static_cast<double>(ball->speed);
  ball->vy = static_cast<float>(std::sin(a) * s);
  ball->vx = static_cast<float>(std::cos(a) * s);

  ball->speed = NextSpeed(ball->speed, *player, ball->x);
  if (ball->speed > 6.0f) ball->speed = 6.0f;
  if (ball->speed < 2.0f) ball->speed = 2.0f;

  touchCounter += 1;
  if (touchCounter > TouchLimit) {
    PlaySound(Fault);
    touchCounter = 0;
    AwardPoint(scoreboard, ball->x < 320.0f ? 1 : 2);
    ball->state = Dead;
    ball->timer = 128;
    return;
  }
  PlaySound(HeaderHit);
  SetHitPose(player, static_cast<int>(ball->x));
  ball->state = InPlay;
}
