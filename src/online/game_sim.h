// The online match as the player hears it: each tick stepped for the first time plays its sounds.
#pragma once
#include "net/match_sim.h"

struct GameContext;

class GameSim : public MatchSim {
 public:
  explicit GameSim(GameContext& ctx) : ctx_(ctx) {}
  void Advance(uint8_t buttons1, uint8_t buttons2, bool replaying) override;

 private:
  GameContext& ctx_;
};
