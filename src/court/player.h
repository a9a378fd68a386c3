// The two characters: walking, the jump arc, animation and the hit pose.
#pragma once
#include <cstdint>

#include "court/input.h"

enum class PlayerState : int32_t { Idle = 0, WalkRight = 1, WalkLeft = 2, Jump = 3 };

struct Player {
  int32_t rightSlot;
  int32_t leftSlot;
  int32_t jumpSlot;
  PlayerState state;
  int32_t x;
  int32_t y;  // on the ground at Ground
  int32_t minX;
  int32_t maxX;
  int32_t animIndex;
  int32_t frame;
  int32_t animDelay;
  int32_t jumpCounter;
  int32_t hitTimer;
  int32_t hitPose;  // 0 none, 1..3
};

// The frames each state cycles through, ended by -1.
extern const int32_t AnimationTable[4][15];

// A new match's player: number 1 makes player 1; any other number player 2.
void CreatePlayer(Player& player, int number);
void UpdatePlayer(Player* player, const InputFrame& input);
