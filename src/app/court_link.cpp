// Connects the court to the game: its sprites from data/, points to the scoreboard, sounds to the mixer.
#include "app/court_link.h"

#include <algorithm>

#include "app/scoreboard.h"
#include "court/court_seam.h"
#include "present/bitmap.h"
#include "present/data_files.h"
#include "present/sound.h"
#include "present/sprite_strip.h"

namespace {

SpriteStrip* LoadSprite(CourtSprite which) {
  DataFile file = DataFile::Pelota;
  if (which == CourtSprite::Player1) file = DataFile::Personaje1;
  if (which == CourtSprite::Player2) file = DataFile::Personaje2;
  return SurfaceStrip(LoadBitmap(DataFilePath(file), 1));
}

void FreeSprite(SpriteStrip* strip) { SDL_FreeSurface(StripSurface(strip)); }

int32_t Score(Scoreboard* board, int side) {
  AwardPoint(board, side);
  return std::max(board->points1, board->points2);
}

// The court's effects carry the numbers of the game's sound ids.
void Play(CourtSound sound) { PlaySound(static_cast<SoundId>(static_cast<int>(sound))); }

}  // namespace

void ConnectCourt() { SetCourtSeam({LoadSprite, FreeSprite, Score, Play}); }
