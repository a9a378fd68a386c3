// Heading the ball: when a head touches it, where it goes and how fast.
#include "court/contact.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "court/ball.h"
#include "court/geometry.h"
#include "court/match_state.h"
#include "court/player.h"
#include "court/tick_events.h"

namespace {

// The game's half turn: the launch angle's range, short of pi on purpose.
constexpr double HalfTurn = 3.1415;
// Within this many pixels of the player's x the ball is "at" the player (hit pose 2).
constexpr int HitPoseMargin = 20;
constexpr int32_t HitPoseTicks = 20;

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
    case PlayerState::Idle:
      return static_cast<float>(static_cast<double>(speed) * 0.6);
    case PlayerState::WalkRight:
      return bx > px ? speed * 1.5f : speed * 0.5f;
    case PlayerState::WalkLeft:
      return bx < px ? speed * 1.5f : speed * 0.5f;
    case PlayerState::Jump:
      return static_cast<float>(static_cast<double>(speed) * 1.2);
  }
  return speed;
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
  if (bx < NetAxis) {
    pose = d > HitPoseMargin ? 1 : (d >= -HitPoseMargin ? 2 : 3);
  } else {
    pose = d > HitPoseMargin ? 3 : (d < -HitPoseMargin ? 1 : 2);
  }
  player->hitPose = pose;
  player->hitTimer = HitPoseTicks;
}

void HeadBall(MatchState& match, Player& p, TickEvents& events) {
  Ball* ball = &match.ball;
  Player* player = &p;
  const int hx = player->x - HeadOffsetX;
  const int hy = player->y - HeadOffsetY;
  if (!InHeadCircle(hx, hy, ball->x, ball->y, HeadRadius)) return;

  const double q = Steepness(TruncatedDifference(hx, ball->x), TruncatedDifference(hy, ball->y));
  if (static_cast<float>(hx) < ball->x)
    ball->angle = static_cast<float>(std::atan(q));
  else
    ball->angle = static_cast<float>(HalfTurn - std::atan(q));
  const double a = static_cast<double>(ball->angle);

  // The ball leaves from the head's edge, in the launch direction.
  const double radius = static_cast<double>(HeadRadius);
  ball->y = static_cast<float>(static_cast<double>(hy) - std::sin(a) * radius);
  ball->x = static_cast<float>(static_cast<double>(hx) + std::cos(a) * radius);

  // This contact launches at the speed the previous one set.
  const double s = static_cast<double>(ball->speed);
  ball->vy = static_cast<float>(std::sin(a) * s);
  ball->vx = static_cast<float>(std::cos(a) * s);

  ball->speed = NextSpeed(ball->speed, *player, ball->x);
  if (ball->speed > 6.0f) ball->speed = 6.0f;
  if (ball->speed < 2.0f) ball->speed = 2.0f;

  const int number = player == &match.player1 ? 1 : 2;
  match.touchCounter += 1;
  if (match.touchCounter > TouchLimit) {
    match.touchCounter = 0;
    const int side = ball->x < NetAxisF ? 1 : 2;
    AwardPoint(&match.scoreboard, side);
    // Heard as Fault, never as PointScored.
    events.Add(TickEventKind::Fault, side, std::max(match.scoreboard.points1, match.scoreboard.points2));
    ball->state = BallState::Dead;
    ball->timer = FadeTicks;
    return;
  }
  events.Add(TickEventKind::Header, number, 0);
  SetHitPose(player, static_cast<int>(ball->x));
  ball->state = BallState::InPlay;
}
