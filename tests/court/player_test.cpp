// The players: the jump arc, walking bounds, walk frames and the hit pose.
#include <gtest/gtest.h>

#include <vector>

#include "court/player.h"
#include "court_fixture.h"

namespace {

struct Keys {
  bool left, right, jump;
};

InputFrame For(const Player& p, Keys keys) {
  InputFrame input{};
  input.slot[p.leftSlot] = keys.left;
  input.slot[p.rightSlot] = keys.right;
  input.slot[p.jumpSlot] = keys.jump;
  return input;
}

class PlayerTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { CreatePlayer(player, GetParam()); }
  void Run(int ticks, Keys keys) {
    for (int i = 0; i < ticks; ++i) UpdatePlayer(p, For(*p, keys));
  }
  Player player{};
  Player* p = &player;
};

TEST_P(PlayerTest, JumpArcPeaksSixtyUpAndLandsOnTheFortyFifthTick) {
  Run(1, {false, false, true});  // PlayerState::Idle -> PlayerState::Jump, no movement yet
  EXPECT_EQ(p->state, PlayerState::Jump);
  EXPECT_EQ(p->y, 430);
  std::vector<int> ys;
  for (int t = 1; t <= 45; ++t) {
    Run(1, {false, false, false});
    ys.push_back(p->y);
  }
  const std::vector<int> rise = {425, 420, 415, 410, 406, 402, 398, 394, 391, 388, 385, 382,
                                 380, 378, 376, 374, 373, 372, 371, 370, 370, 370, 370, 370};
  EXPECT_EQ(std::vector<int>(ys.begin(), ys.begin() + 24), rise);
  EXPECT_EQ(ys[43], 430);  // 44th jump tick: back on the ground, still in the air
  EXPECT_EQ(ys[44], 430);  // 45th: past it, landed
  EXPECT_EQ(p->state, PlayerState::Idle);
}

TEST_P(PlayerTest, WalkingStopsAtTheRangeEnds) {
  const bool first = GetParam() == 1;
  Run(400, {true, false, false});
  EXPECT_EQ(p->x, first ? 22 : 362);
  Run(1, {false, false, false});  // release: this tick would still step, but is refused
  EXPECT_EQ(p->x, first ? 22 : 362);
  Run(400, {false, true, false});
  EXPECT_EQ(p->x, first ? 278 : 618);
}

TEST_P(PlayerTest, BothKeysInTheAirAtTheRangeEnds) {
  const bool first = GetParam() == 1;
  Run(400, {true, false, false});
  Run(1, {false, false, false});
  Run(1, {false, false, true});
  Run(30, {true, true, false});
  EXPECT_EQ(p->x, first ? 24 : 364);  // left refused once, right taken, then still
  Run(400, {false, true, false});
  Run(1, {false, false, false});
  Run(1, {false, false, true});
  Run(30, {true, true, false});
  EXPECT_EQ(p->x, first ? 278 : 618);
}

TEST_P(PlayerTest, WalkFramesAndTheTwentyTickHitPose) {
  std::vector<int> frames;
  for (int t = 0; t < 60; ++t) {
    Run(1, {false, true, false});
    frames.push_back(p->frame);
  }
  std::vector<int> want = {5, 1, 1, 1, 1, 1};
  for (int f : {2, 3, 4, 3, 0, 2, 1, 2, 3})
    for (int i = 0; i < 6; ++i) want.push_back(f);
  EXPECT_EQ(frames, want);
  EXPECT_EQ(p->x, GetParam() == 1 ? 90 + 2 * 59 : 480 + 2 * 59);

  p->hitPose = 2;  // as a contact would leave it, after this tick's update
  p->hitTimer = 20;
  std::vector<int> posed;
  for (int t = 0; t < 22; ++t) {
    Run(1, {false, true, false});
    posed.push_back(p->frame);
  }
  EXPECT_EQ(std::vector<int>(posed.begin(), posed.begin() + 20), std::vector<int>(20, 8));
  EXPECT_NE(posed[20], 8);
  EXPECT_EQ(p->hitPose, 0);
}

TEST_P(PlayerTest, KeyPriorityFromIdleAndWhileWalking) {
  Run(1, {true, true, false});
  EXPECT_EQ(p->state, PlayerState::WalkRight);  // right wins over left from PlayerState::Idle
  Run(3, {true, true, false});
  EXPECT_EQ(p->state, PlayerState::WalkRight);
  Run(1, {false, true, true});
  EXPECT_EQ(p->state, PlayerState::Jump);
  EXPECT_EQ(p->jumpCounter, -20);
}

INSTANTIATE_TEST_SUITE_P(BothPlayers, PlayerTest, ::testing::Values(1, 2));

}  // namespace
