// The ball: its four states, the flight step and the process-wide touch counter.
#pragma once
#include <cstdint>

#include "court/court_seam.h"

struct Player;

enum class BallState : int32_t { InPlay = 0, Dead = 1, ServeIn = 2, ServeWait = 3 };

struct Ball {
  BallState state;  // a value outside the four makes a tick do nothing
  float x;
  float y;
  int32_t serveX;
  int32_t serveY;
  float angle;
  float spin;
  int32_t timer;
  SpriteStrip* sprite;  // 24-frame strip
  float vy;             // positive upwards
  float vx;
  float speed;    // launch speed the next contact gives
  int32_t alpha;  // 0..255 while fading and after; -1 until the first fade sets it
};

// Contacts since the last reset; survives matches and mode switches.
extern int32_t touchCounter;

int CreateBall(Ball** slot);
void FreeBall(Ball* ball);
void UpdateBall(Ball* ball, Player* player1, Player* player2, Scoreboard* scoreboard);
// The flight step shared by InPlay and Dead; true when the ball landed.
bool MoveBall(Ball* ball);
