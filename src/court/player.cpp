// The two characters: walking, the jump arc, animation and the hit pose.
#include "court/player.h"

#include "court/geometry.h"

const int32_t AnimationTable[4][15] = {
    {5, -1},
    {1, 2, 3, 4, 3, 0, 2, -1},
    {1, 2, 3, 4, 3, 0, 2, -1},
    {6, -1},
};

void CreatePlayer(Player& player, int number) {
  const bool first = number == 1;
  player.x = first ? 90 : 480;
  player.minX = first ? -20 : NetAxis;
  player.maxX = first ? NetAxis : 660;
  player.rightSlot = first ? 1 : 4;
  player.leftSlot = first ? 0 : 3;
  player.jumpSlot = first ? 2 : 5;
  player.y = Ground;
  player.hitTimer = 0;
  player.animDelay = 5;
  player.state = PlayerState::Idle;
  player.animIndex = 0;
  player.frame = 0;
  player.jumpCounter = 0;
  player.hitPose = 0;
}

namespace {

constexpr int HalfWidth = 43;

void Enter(Player* player, PlayerState state) {
  player->state = state;
  player->animIndex = 0;
  player->animDelay = 5;
  if (state == PlayerState::Jump) player->jumpCounter = -20;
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
    const bool atEnd = AnimationTable[static_cast<int>(player->state)][player->animIndex + 1] == -1;
    player->animIndex = atEnd ? 0 : player->animIndex + 1;
  }

  // Chosen before the state machine, so a new state shows from the next tick.
  player->frame =
      player->hitPose != 0 ? player->hitPose + 6 : AnimationTable[static_cast<int>(player->state)][player->animIndex];

  if (player->hitTimer > 0) {
    player->hitTimer -= 1;
    if (player->hitTimer == 0) player->hitPose = 0;
  }

  switch (player->state) {
    case PlayerState::Idle:
      // Later keys win: right over left, jump over both.
      if (left) Enter(player, PlayerState::WalkLeft);
      if (right) Enter(player, PlayerState::WalkRight);
      if (jump) Enter(player, PlayerState::Jump);
      break;
    case PlayerState::WalkRight:
      // The step comes first, so the tick that releases the key still moves.
      if (CanStepRight(player)) player->x += 2;
      if (!right) Enter(player, PlayerState::Idle);
      if (jump) Enter(player, PlayerState::Jump);
      break;
    case PlayerState::WalkLeft:
      if (CanStepLeft(player)) player->x -= 2;
      if (!left) Enter(player, PlayerState::Idle);
      if (jump) Enter(player, PlayerState::Jump);
      break;
    case PlayerState::Jump:
      // Arithmetic shift: the arc rounds toward minus infinity on the way up.
      player->y += player->jumpCounter >> 2;
      player->jumpCounter += 1;
      if (left && CanStepLeft(player)) player->x -= 2;
      if (right && CanStepRight(player)) player->x += 2;
      if (player->y > Ground) {
        player->y = Ground;
        Enter(player, PlayerState::Idle);
      }
      break;
  }
}
