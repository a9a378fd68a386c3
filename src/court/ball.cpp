// The ball: its four states and the flight step.
#include "court/ball.h"

#include <algorithm>
#include <cmath>

#include "court/contact.h"
#include "court/geometry.h"
#include "court/match_state.h"
#include "court/tick_events.h"

void CreateBall(Ball& ball) {
  ball.x = 500.0f;
  ball.y = 10.0f;
  ball.serveX = 150;
  ball.serveY = 280;
  ball.angle = 1.57075f;
  ball.spin = 0.0f;
  ball.timer = FadeTicks;
  ball.speed = 3.0f;
  ball.vy = 0.1f;
  ball.vx = 0.1f;
  ball.state = BallState::ServeIn;
  ball.alpha = -1;
}

namespace {

// Only the low byte is a blending level, so the serve set-up's 2 x 128 shows as 0.
void SetBallAlpha(Ball* ball, int value) { ball->alpha = value & 0xFF; }

void UpdateInPlay(MatchState& match, TickEvents& events) {
  Ball* ball = &match.ball;
  if (MoveBall(*ball, match.touchCounter)) {
    const int side = ball->x < NetAxisF ? 2 : 1;
    AwardPoint(&match.scoreboard, side);
    // The game plays PointScored for it unless the point ended the match.
    events.Add(TickEventKind::Point, side, std::max(match.scoreboard.points1, match.scoreboard.points2));
    ball->timer = FadeTicks;
    ball->state = BallState::Dead;
  }
  // The spin follows the angle of the last contact, before this tick's heading.
  ball->spin = cosf(ball->angle);
  HeadBall(match, match.player1, events);
  HeadBall(match, match.player2, events);
}

void UpdateDead(Ball* ball, int32_t& touchCounter) {
  MoveBall(*ball, touchCounter);
  if (ball->timer > 0) {
    ball->timer -= 1;
    SetBallAlpha(ball, 2 * ball->timer);
    return;
  }
  ball->spin = 0.0f;
  ball->speed = 3.0f;
  // The side that won the point serves, judged by where the ball lies now.
  if (ball->x > NetAxisF) {
    ball->serveX = 150;
  } else {
    ball->serveX = 470;
  }
  ball->serveY = 280;
  ball->timer = FadeTicks;
  ball->state = BallState::ServeIn;
  SetBallAlpha(ball, 2 * FadeTicks);
}

void UpdateServeIn(Ball* ball) {
  ball->angle = static_cast<float>(static_cast<double>(ball->angle) + 0.1);
  if (ball->timer <= 0) {
    ball->state = BallState::ServeWait;
    SetBallAlpha(ball, 255);
    return;
  }
  const int t = ball->timer;
  ball->timer = t - 1;
  // A swing about the anchor whose amplitude shrinks by a pixel per tick.
  ball->x = static_cast<float>(std::cos(static_cast<double>(ball->angle)) * t + ball->serveX);
  ball->y = static_cast<float>(ball->serveY);
  SetBallAlpha(ball, 255 - 2 * (t - 1));
}

}  // namespace

bool MoveBall(Ball& ball, int32_t& touchCounter) {
  ball.vy = static_cast<float>(static_cast<double>(ball.vy) - 0.04);
  ball.x = ball.x + ball.vx;
  ball.y = ball.y - ball.vy;
  // Only a ball resting exactly on the net's axis clears the count; crossing it does not.
  if (ball.x == NetAxisF) touchCounter = 0;

  if (ball.x + BallRadius > NetLeft && ball.x - BallRadius < NetRight && ball.y + BallRadius > NetTop) {
    if (ball.y < NetTop) {
      ball.y = NetPutBackTop;
      ball.vy = static_cast<float>(static_cast<double>(ball.vy) * -1.2);
    } else {
      ball.vx = -ball.vx;
      ball.x = ball.x > NetAxisF ? NetPutBackRight : NetPutBackLeft;
    }
  }
  if (ball.x < LeftWall) {
    ball.vx = -ball.vx;
    ball.x = LeftWall;
  }
  if (ball.x > RightWall) {
    ball.vx = -ball.vx;
    ball.x = RightWall;
  }
  if (ball.y > Floor) {
    ball.y = Floor;
    ball.vy = ball.vy * -0.5f;
    ball.vx = ball.vx * 0.5f;
    return true;
  }
  if (ball.y < Ceiling) {
    ball.y = Ceiling;
    ball.vy = -ball.vy;
  }
  return false;
}

void UpdateBall(MatchState& match, TickEvents& events) {
  switch (match.ball.state) {
    case BallState::InPlay:
      UpdateInPlay(match, events);
      break;
    case BallState::Dead:
      UpdateDead(&match.ball, match.touchCounter);
      break;
    case BallState::ServeIn:
      UpdateServeIn(&match.ball);
      break;
    case BallState::ServeWait:
      HeadBall(match, match.player1, events);
      HeadBall(match, match.player2, events);
      break;
  }
}
