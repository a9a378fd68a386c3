// The whole state of a match as one plain value: everything that decides the next tick.
#pragma once
#include <cstdint>
#include <type_traits>

#include "court/ball.h"
#include "court/player.h"

enum class GameMode : int32_t { VsCpu = 0, TwoPlayer = 1 };

// Both players' points; the digit strip that draws them belongs to the presentation.
struct Scoreboard {
  int32_t points1;
  int32_t points2;
};

// Copied with memcpy or =, compared field by field; it holds no pointer, so a copy
// put aside and put back later is the match exactly as it was.
struct MatchState {
  Ball ball;
  Player player1;
  Player player2;
  Scoreboard scoreboard;
  // Contacts since the last reset; a new match does not reset it.
  int32_t touchCounter;
  // The mode in force; ReadControls uses the one at the start of a tick.
  GameMode mode;
  // 1 while a mode switch waits for the end of the tick to be carried out.
  int32_t switchRequested;
};

static_assert(std::is_trivially_copyable<MatchState>::value, "a match is saved and restored by copying its bytes");
static_assert(std::is_standard_layout<MatchState>::value, "a match is plain data");

// The same state, field by field (floats by their bits, so -0 and 0 differ).
bool SameState(const MatchState& a, const MatchState& b);

// Player number 1 scores for player 1; any other number for player 2.
void AwardPoint(Scoreboard* scoreboard, int player);

// The state part of a new match: the first `made` of the match's four objects (ball,
// player 1, player 2, scoreboard, in that order) start afresh; the others, whose
// pictures could not be made, stay as they are. Mode, pending switch and touch
// counter carry over. `made` is 4 when everything was made.
void NewMatchState(MatchState& match, int made);
// A fresh process's match: all four objects new, VsCpu, nothing pending, no touches.
MatchState FirstMatchState();
// Either score has reached the end of a match (a long pass can carry it past 15).
bool MatchIsOver(const MatchState& match);
