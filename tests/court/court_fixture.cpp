// The court on its own: stand-in sprites, and the points and sounds it reports.
#include "court_fixture.h"

#include "court/ball.h"

namespace {

CourtRecorder* active = nullptr;
// Any address will do: the court never looks inside its sprites.
char spriteToken;

SpriteStrip* LoadSprite(CourtSprite) {
  active->spritesLoaded += 1;
  return reinterpret_cast<SpriteStrip*>(&spriteToken);
}

void FreeSprite(SpriteStrip*) { active->spritesFreed += 1; }

int32_t AwardPoint(Scoreboard* board, int side) {
  CourtRecorder* recorder = reinterpret_cast<CourtRecorder*>(board);
  (side == 1 ? recorder->points1 : recorder->points2) += 1;
  return std::max(recorder->points1, recorder->points2);
}

void PlaySound(CourtSound sound) { active->sounds.push_back(sound); }

}  // namespace

CourtRecorder::CourtRecorder() {
  active = this;
  previous_ = SetCourtSeam({LoadSprite, FreeSprite, AwardPoint, PlaySound});
}

CourtRecorder::~CourtRecorder() {
  SetCourtSeam(previous_);
  active = nullptr;
}

void CourtTest::SetUp() { touchCounter = 0; }
