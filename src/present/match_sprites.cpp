// The pictures of a match's four objects: ball, player 1, player 2 and the score digits.
#include "present/match_sprites.h"

#include "present/bitmap.h"
#include "present/data_files.h"

namespace {

// Two parallel tables drive loading, replacing and freeing: order[i] is the member that receives
// the picture from files[i]. The count a load returns tells the replacing step how far to go, so
// after an early stop the remaining objects keep their old pictures.
SDL_Surface* MatchSprites::*const order[] = {&MatchSprites::ball, &MatchSprites::player1, &MatchSprites::player2,
                                             &MatchSprites::digits};
const DataFile files[] = {DataFile::Pelota, DataFile::Personaje1, DataFile::Personaje2, DataFile::Fuente};

}  // namespace

int LoadMatchSprites(MatchSprites& fresh) {
  // Overwrites without freeing, so `fresh` must not own pictures on entry.
  fresh = MatchSprites{};
  int made = 0;
  for (; made < 4; ++made) {
    SDL_Surface* picture = LoadBitmap(DataFilePath(files[made]), 1);
    if (!picture) break;
    fresh.*order[made] = picture;
  }
  return made;
}

void ReplaceMatchSprites(MatchSprites& sprites, const MatchSprites& fresh, int made) {
  for (int i = 0; i < made && i < 4; ++i) {
    if (sprites.*order[i]) SDL_FreeSurface(sprites.*order[i]);
    // Ownership passes to `sprites`; `fresh` must not be freed as well.
    sprites.*order[i] = fresh.*order[i];
  }
}

void FreeMatchSprites(MatchSprites& sprites) {
  for (SDL_Surface* MatchSprites::*slot : order) {
    if (sprites.*slot) SDL_FreeSurface(sprites.*slot);
    sprites.*slot = nullptr;
  }
}
