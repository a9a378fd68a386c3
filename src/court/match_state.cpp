// The whole state of a match as one plain value: everything that decides the next tick.
#include "court/match_state.h"

#include <cstring>

#include "court/geometry.h"
#include "court/state_codec.h"

bool SameState(const MatchState& a, const MatchState& b) {
  // The encoding holds every field once, floats by their bits.
  uint8_t ea[EncodedStateSize];
  uint8_t eb[EncodedStateSize];
  EncodeState(a, ea);
  EncodeState(b, eb);
  return std::memcmp(ea, eb, EncodedStateSize) == 0;
}

void AwardPoint(Scoreboard* scoreboard, int player) {
  if (player == 1)
    scoreboard->points1 += 1;
  else
    scoreboard->points2 += 1;
}

void NewMatchState(MatchState& match, int made) {
  if (made >= 1) CreateBall(match.ball);
  if (made >= 2) CreatePlayer(match.player1, 1);
  if (made >= 3) CreatePlayer(match.player2, 2);
  if (made >= 4) match.scoreboard = Scoreboard{0, 0};
}

MatchState FirstMatchState() {
  MatchState match{};
  NewMatchState(match, 4);
  match.touchCounter = 0;
  match.mode = GameMode::VsCpu;
  match.switchRequested = 0;
  return match;
}

bool MatchIsOver(const MatchState& match) {
  return match.scoreboard.points1 >= WinningScore || match.scoreboard.points2 >= WinningScore;
}
