// The two characters: walking, the jump arc, animation and the hit pose.
#include "court/player.h"

#include <new>

#include "present/bitmap.h"

const int32_t AnimationTable[4][15] = {
    {5, -1},
    {1, 2, 3, 4, 3, 0, 2, -1},
    {1, 2, 3, 4, 3, 0, 2, -1},
    {6, -1},
};

int CreatePlayer(Player** slot, int number) {
  Player* player = new (std::nothrow) Player{};
  if (!player) return 1;
  const bool first = number == 1;
  player->x = first ? 90 : 480;
  player->minX = first ? -20 : 320;
  player->maxX = first ? 320 : 660;
  player->sprite = LoadBitmap(first ? "data/personaje_1.bmp" : "data/personaje_2.bmp", 1);
  player->rightSlot = first ? 1 : 4;
  player->leftSlot = first ? 0 : 3;
  player->jumpSlot = first ? 2 : 5;
  player->y = 430;
  player->hitTimer = 0;
  if (!player->sprite) {
    delete player;
    return 1;
  }
  *slot = player;
  player->animDelay = 5;
  player->state = Idle;
  player->animIndex = 0;
  player->frame = 0;
  player->jumpCounter = 0;
  player->hitPose = 0;
  return 0;
}

void UpdatePlayer(Player*, const InputFrame&) {}  // TODO(court)

void FreePlayer(Player* player) {
  if (!player) return;
  SDL_FreeSurface(player->sprite);
  delete player;
}
