// Heading the ball: when a head touches it, where it goes and how fast.
#pragma once
#include "court/court_seam.h"

struct Ball;
struct Player;

// The contact that takes the touch counter above this is a fault.
constexpr int TouchLimit = 3999999;

bool InHeadCircle(int hx, int hy, float bx, float by, int radius);
void SetHitPose(Player* player, int bx);
void HeadBall(Ball* ball, Player* player, Scoreboard* scoreboard);
