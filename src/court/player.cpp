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

namespace {

constexpr int HalfWidth = 43;
constexpr int Ground = 430;

void Enter(Player* player, int32_t state) {
  player->state = state;
  player->animIndex = 0;
  player->animDelay = 5;
  if (state == Jump) player->jumpCounter = -20;
}

bool CanStepLeft(const Player* player) { return player->x - HalfWidth > player->minX; }
bool CanStepRight(const Player* player) { return player->x + HalfWidth < player->maxX; }

}  // namespace

void UpdatePlayer(Player* player, const InputFrame& input) {
  const bool left = input.slot[player->leftSlot] != 0;
  const bool right = input.slot[player->rightSlot] != 0;
  const bool jump = input.slot[player->jumpSlot] != 0;

  if (player->animDelay > 0) {
    player->animDelay -= 1;
  } else {
    player->animDelay = 5;
    const bool atEnd = AnimationTable[player->state][player->animIndex + 1] == -1;
    player->animIndex = atEnd ? 0 : player->animIndex + 1;
  }

  // Chosen before the state machine, so a new state shows from the next tick.
  player->frame = player->hitPose != 0 ? player->hitPose + 6 : AnimationTable[player->state][player->animIndex];

  if (player->hitTimer > 0) {
    player->hitTimer -= 1;
    if (player->hitTimer == 0) player->hitPose = 0;
  }

  switch (player->state) {
    case Idle:
      // Later keys win: right over left, jump over both.
      if (left) Enter(player, WalkLeft);
      if (right) Enter(player, WalkRight);
      if (jump) Enter(player, Jump);
      break;
    case WalkRight:
      // The step comes first, so the tick that releases the key still moves.
      if (CanStepRight(player)) player->x += 2;
      if (!right) Enter(player, Idle);
      if (jump) Enter(player, Jump);
      break;
    case WalkLeft:
      if (CanStepLeft(player)) player->x -= 2;
      if (!left) Enter(player, Idle);
      if (jump) Enter(player, Jump);
      break;
    case Jump:
      // Arithmetic shift: the arc rounds toward minus infinity on the way up.
      player->y += player->jumpCounter >> 2;
      player->jumpCounter += 1;
      if (left && CanStepLeft(player)) player->x -= 2;
      if (right && CanStepRight(player)) player->x += 2;
      if (player->y > Ground) {
        player->y = Ground;
        Enter(player, Idle);
      }
      break;
    default:
      break;
  }
}

void FreePlayer(Player* player) {
  if (!player) return;
  SDL_FreeSurface(player->sprite);
  delete player;
}
