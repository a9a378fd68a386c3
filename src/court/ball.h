// The ball: its four states and the flight step.
#pragma once
#include <cstdint>

struct MatchState;
struct TickEvents;

enum class BallState : int32_t { InPlay = 0, Dead = 1, ServeIn = 2, ServeWait = 3 };

struct Ball {
  BallState state;  // a value outside the four makes a tick do nothing
  float x;
  float y;
  int32_t serveX;
  int32_t serveY;
  float angle;
  float spin;  // how far the drawing turns the ball per picture
  int32_t timer;
  float vy;  // positive upwards
  float vx;
  float speed;    // launch speed the next contact gives
  int32_t alpha;  // 0..255 while fading and after; -1 until the first fade sets it
};

// A new match's ball: swinging in from player 1's serve anchor.
void CreateBall(Ball& ball);
// One tick of the match's ball, with both players, the score and the touch counter;
// points and contacts are told in `events`.
void UpdateBall(MatchState& match, TickEvents& events);
// The flight step shared by InPlay and Dead; true when the ball landed. A ball
// resting exactly on the net's axis clears the touch counter.
bool MoveBall(Ball& ball, int32_t& touchCounter);
