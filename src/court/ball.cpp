// The ball: its four states, the flight step and the process-wide touch counter.
#include "court/ball.h"

#include <new>

#include "present/bitmap.h"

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

bool MoveBall(Ball*) { return false; }  // TODO(court)

void UpdateBall(Ball*, Player*, Player*, Scoreboard*) {}  // TODO(court)
