// What the court needs from the rest of the game: its sprites, the score and sounds.
#include "court/court_seam.h"

namespace {

SpriteStrip* NoSprite(CourtSprite) { return nullptr; }
void NoFree(SpriteStrip*) {}
int32_t NoPoint(Scoreboard*, int) { return 0; }
void NoSound(CourtSound) {}

constexpr CourtSeam Unconnected = {NoSprite, NoFree, NoPoint, NoSound};

CourtSeam seam = Unconnected;

}  // namespace

CourtSeam SetCourtSeam(const CourtSeam& next) {
  const CourtSeam previous = seam;
  seam = next;
  return previous;
}

SpriteStrip* LoadCourtSprite(CourtSprite which) { return seam.loadSprite(which); }
void FreeCourtSprite(SpriteStrip* strip) { seam.freeSprite(strip); }
int32_t ReportPoint(Scoreboard* board, int side) { return seam.awardPoint(board, side); }
void PlayCourtSound(CourtSound sound) { seam.playSound(sound); }
