// Heading the ball: when a head touches it, where it goes and how fast.
#include "court/contact.h"

bool InHeadCircle(int, int, float, float, int) { return false; }  // TODO(court)
void SetHitPose(Player*, int) {}                                  // TODO(court)
void HeadBall(Ball*, Player*, Scoreboard*) {}                     // TODO(court)
