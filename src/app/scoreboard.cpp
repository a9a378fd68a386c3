// Both players' points and the digit strip that draws them.
#include "app/scoreboard.h"

#include <new>

#include "present/bitmap.h"
#include "present/data_files.h"

// Returns 0 and sets the slot only once the digit strip has loaded; on failure it returns 1 and
// the slot keeps its old value.
int CreateScoreboard(Scoreboard** slot) {
  Scoreboard* board = new (std::nothrow) Scoreboard{};
  if (!board) return 1;
  board->digits = LoadBitmap(DataFilePath(DataFile::Fuente), 1);
  if (!board->digits) {
    delete board;
    return 1;
  }
  board->points1 = 0;
  board->points2 = 0;
  *slot = board;
  return 0;
}

void FreeScoreboard(Scoreboard* scoreboard) {
  if (!scoreboard) return;
  // The strip goes first, since its pointer is read from the board.
  SDL_FreeSurface(scoreboard->digits);
  delete scoreboard;
}

// Needs a non-null board, and sets no upper limit on the points.
void AwardPoint(Scoreboard* scoreboard, int player) {
  if (player == 1)
    scoreboard->points1 += 1;
  else
    scoreboard->points2 += 1;
}
