// The online match as the player hears it: each tick stepped for the first time plays its sounds.
#include "online/game_sim.h"

#include "app/context.h"
#include "app/match.h"

void GameSim::Advance(uint8_t buttons1, uint8_t buttons2, bool replaying) {
  MatchSim::Advance(buttons1, buttons2, replaying);
  // A tick stepped again after a late message was already heard.
  if (replaying) return;
  uint8_t points1 = 0, points2 = 0;
  HearTwoPlayerTick(ctx_, Events(), MatchEnded(points1, points2));
}
