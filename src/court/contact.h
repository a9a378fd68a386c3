// Heading the ball: when a head touches it, where it goes and how fast.
#pragma once

struct MatchState;
struct Player;
struct TickEvents;

// The contact that takes the touch counter above this is a fault.
constexpr int TouchLimit = 3999999;

bool InHeadCircle(int hx, int hy, float bx, float by, int radius);
void SetHitPose(Player* player, int bx);
// `player` is one of the match's two players.
void HeadBall(MatchState& match, Player& player, TickEvents& events);
