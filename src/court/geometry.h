// The court's fixed measures, in pixels of the 640x480 picture and 10 ms ticks.
#pragma once
#include <cstdint>

#include "assets/sprite_strips.h"

// The net's axis: x below it is player 1's half. Integer and float forms are
// the same number; each comparison keeps the type it has always had.
constexpr int NetAxis = 320;
constexpr float NetAxisF = 320.0f;
constexpr float NetLeft = 315.0f;
constexpr float NetRight = 325.0f;
constexpr float NetTop = 240.0f;
// Where a ball that hits the net is put back: beside it, or resting on top.
constexpr float NetPutBackLeft = 290.0f;
constexpr float NetPutBackRight = 350.0f;
constexpr float NetPutBackTop = 215.0f;

// The ball is as wide as its frames are drawn for; a player reaches half its frame's width
// either side of its x.
constexpr float BallRadius = static_cast<float>(Strip(StripId::Ball).artWidth / 2);
constexpr int PlayerHalfWidth = Strip(StripId::Player1).artWidth / 2;
static_assert(BallRadius == 25.0f && PlayerHalfWidth == 43, "the court's rules are made for these sizes");
constexpr float LeftWall = 25.0f;
constexpr float RightWall = 615.0f;
constexpr float Ceiling = 25.0f;
constexpr float Floor = 405.0f;  // the ball's centre when its bottom meets the ground

// The line the players stand on.
constexpr int32_t Ground = 430;

// Ticks of a fade out after a point, and of the serve's fade in.
constexpr int32_t FadeTicks = 128;

// A head is a circle this wide around (x - 6, y - 70) of its player.
constexpr int HeadRadius = 48;
constexpr int HeadOffsetX = 6;
constexpr int HeadOffsetY = 70;

// The first side to reach this many points wins the match.
constexpr int32_t WinningScore = 15;
