// The ball: its four states, the flight step and the process-wide touch counter.
#include "court/ball.h"

#include <cmath>
#include <new>

#include "app/scoreboard.h"
#include "court/contact.h"
#include "present/bitmap.h"
#include "present/sound.h"

int32_t touchCounter = 0;

int CreateBall(Ball** slot) {
  Ball* ball = new (std::nothrow) Ball{};
  if (!ball) return 1;
  ball->sprite = LoadBitmap("data/pelota.bmp", 1);
  if (!ball->sprite) {
    delete ball;
    return 1;
  }
  ball->x = 500.0f;
  ball->y = 10.0f;
  ball->serveX = 150;
  ball->serveY = 280;
  ball->angle = 1.57075f;
  ball->spin = 0.0f;
  ball->timer = 128;
  ball->speed = 3.0f;
  ball->vy = 0.1f;
  ball->vx = 0.1f;
  ball->state = ServeIn;
  *slot = ball;
  return 0;
}

void FreeBall(Ball* ball) {
  if (!ball) return;
  SDL_FreeSurface(ball->sprite);
  delete ball;
}

namespace {

constexpr int FadeTicks = 128;

// Only the low byte reaches SDL, so the serve set-up's 2 x 128 shows as 0.
void SetBallAlpha(Ball* ball, int value) {
  SDL_SetAlpha(ball->sprite, SDL_SRCALPHA | SDL_RLEACCEL, static_cast<Uint8>(value & 0xFF));
}

void UpdateInPlay(Ball* ball, Player* player1, Player* player2, Scoreboard* scoreboard) {
  if (MoveBall(ball)) {
    AwardPoint(scoreboard, ball->x < 320.0f ? 2 : 1);
    // The point that ends the match is announced by the main loop instead.
    if (scoreboard->points1 <= 14 && scoreboard->points2 <= 14) PlaySound(PointScored);
    ball->timer = FadeTicks;
    ball->state = Dead;
  }
  // The spin follows the angle of the last contact, before this tick's heading.
  ball->spin = cosf(ball->angle);
  HeadBall(ball, player1, scoreboard);
  HeadBall(ball, player2, scoreboard);
}

void UpdateDead(Ball* ball) {
  MoveBall(ball);
  if (ball->timer > 0) {
    ball->timer -= 1;
    SetBallAlpha(ball, 2 * ball->timer);
    return;
  }
  ball->spin = 0.0f;
  ball->speed = 3.0f;
  // The side that won the point serves, judged by where the ball lies now.
  if (ball->x > 320.0f) {
    ball->serveX = 150;
  } else {
    ball->serveX = 470;
  }
  ball->serveY = 280;
  ball->timer = FadeTicks;
  ball->state = ServeIn;
  SetBallAlpha(ball, 2 * FadeTicks);
}

void UpdateServeIn(Ball* ball) {
  ball->angle = static_cast<float>(static_cast<double>(ball->angle) + 0.1);
  if (ball->timer <= 0) {
    ball->state = ServeWait;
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

bool MoveBall(Ball* ball) {
  ball->vy = static_cast<float>(static_cast<double>(ball->vy) - 0.04);
  ball->x = ball->x + ball->vx;
  ball->y = ball->y - ball->vy;
  // Only a ball resting exactly on the net's axis clears the count; crossing it does not.
  if (ball->x == 320.0f) touchCounter = 0;

  if (ball->x + 25.0f > 315.0f && ball->x - 25.0f < 325.0f && ball->y + 25.0f > 240.0f) {
    if (ball->y < 240.0f) {
      ball->y = 215.0f;
      ball->vy = static_cast<float>(static_cast<double>(ball->vy) * -1.2);
    } else {
      ball->vx = -ball->vx;
      ball->x = ball->x > 320.0f ? 350.0f : 290.0f;
    }
  }
  if (ball->x < 25.0f) {
    ball->vx = -ball->vx;
    ball->x = 25.0f;
  }
  if (ball->x > 615.0f) {
    ball->vx = -ball->vx;
    ball->x = 615.0f;
  }
  if (ball->y > 405.0f) {
    ball->y = 405.0f;
    ball->vy = ball->vy * -0.5f;
    ball->vx = ball->vx * 0.5f;
    return true;
  }
  if (ball->y < 25.0f) {
    ball->y = 25.0f;
    ball->vy = -ball->vy;
  }
  return false;
}

void UpdateBall(Ball* ball, Player* player1, Player* player2, Scoreboard* scoreboard) {
  switch (ball->state) {
    case InPlay:
      UpdateInPlay(ball, player1, player2, scoreboard);
      break;
    case Dead:
      UpdateDead(ball);
      break;
    case ServeIn:
      UpdateServeIn(ball);
      break;
    case ServeWait:
      HeadBall(ball, player1, scoreboard);
      HeadBall(ball, player2, scoreboard);
      break;
    default:
      break;
  }
}
