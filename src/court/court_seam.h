// What the court needs from the rest of the game: its sprites, the score and sounds.
#pragma once
#include <cstdint>

// A sprite strip the court's records own but never look inside.
struct SpriteStrip;
// The game's score keeper; the court only hands it back through the seam.
struct Scoreboard;

enum class CourtSprite { Ball, Player1, Player2 };

// The effects the court asks for, numbered as the game's sound ids.
enum class CourtSound : int { PointScored = 1, HeaderHit = 3, Fault = 4 };

struct CourtSeam {
  // The strip for a ball or a player, or null when it cannot be loaded.
  SpriteStrip* (*loadSprite)(CourtSprite which);
  void (*freeSprite)(SpriteStrip* strip);
  // Side 1 scores for player 1, any other side for player 2; returns the
  // higher of the two scores after the point.
  int32_t (*awardPoint)(Scoreboard* board, int side);
  void (*playSound)(CourtSound sound);
};

// Installs the seam the court calls from now on; returns the one it replaces.
// Until one is installed, sprites do not load and points and sounds go nowhere.
CourtSeam SetCourtSeam(const CourtSeam& seam);

// For the court's own files.
SpriteStrip* LoadCourtSprite(CourtSprite which);
void FreeCourtSprite(SpriteStrip* strip);
int32_t ReportPoint(Scoreboard* board, int side);
void PlayCourtSound(CourtSound sound);
