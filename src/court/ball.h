// The ball: its four states, the flight step and the process-wide touch counter.
#pragma once
#include <SDL.h>
#include <cstdint>

struct Player;
struct Scoreboard;

enum BallState : int32_t { InPlay = 0, Dead = 1, ServeIn = 2, ServeWait = 3 };

struct Ball {
  int32_t state;  // a BallState; other values make a tick do nothing
  float x;
  float y;
  int32_t serveX;
  int32_t serveY;
  float angle;
  float spin;
  int32_t timer;
  SDL_Surface* sprite;
  float vy;  // positive upwards
  float vx;
  float speed;  // launch speed the next contact gives
};

// Contacts since the last reset; survives matches and mode switches.
extern int32_t touchCounter;

int CreateBall(Ball** slot);
void FreeBall(Ball* ball);
void UpdateBall(Ball* ball, Player* player1, Player* player2, Scoreboard* scoreboard);
// The flight step shared by InPlay and Dead; true when the ball landed.
bool MoveBall(Ball* ball);
