// Heading: the head circle, the launch, the speed chain and the fault.
#include <gtest/gtest.h>

#include <cmath>

#include "court/ball.h"
#include "court/contact.h"
#include "court/player.h"
#include "court_fixture.h"

namespace {

// Cutting each offset to whole pixels lets a diagonal touch reach slightly past 48, while a level
// offset of exactly 48 stays outside.
TEST(InHeadCircle, TruncatedDistanceStrictlyBelowTheRadius) {
  struct Case {
    float bx, by;
    bool touch;
  } cases[] = {
      {100.0f + 47.9f, 200.0f, true},           // level, |dx| 47
      {100.0f + 48.0f, 200.0f, false},          // level, exactly 48
      {100.0f - 48.0f, 200.0f, false},          // other side
      {100.0f, 200.0f - 47.5f, true},           // above
      {100.0f + 40.9f, 200.0f - 26.9f, true},   // true distance 48.95, truncated 47.71
      {100.0f + 41.0f, 200.0f - 27.0f, false},  // 41, 27: 49.09
      {100.0f, 200.0f, true},                   // on the centre
  };
  for (const Case& c : cases) EXPECT_EQ(InHeadCircle(100, 200, c.bx, c.by, 48), c.touch) << c.bx << "," << c.by;
}

class ContactTest : public CourtTest {
 protected:
  // Starting in ServeWait lets the first contact also show the change to InPlay.
  void SetUp() override {
    player.x = 90;
    player.y = 430;  // head centre (84, 360)
    player.state = PlayerState::Idle;
    ball.state = BallState::ServeWait;
    ball.speed = 3.0f;
  }
  void Head(float x, float y) {
    ball.x = x;
    ball.y = y;
    // HeadBall is called without UpdateBall, so no gravity or flight step alters the launch values
    // before they are checked.
    HeadBall(match, player, events);
  }
  Ball& ball = match.ball;
  Player& player = match.player1;
};

TEST_F(ContactTest, WorkedContact) {
  Head(120.0f, 340.0f);
  EXPECT_NEAR(ball.angle, 0.50710, 1e-5);
  // The offsets from the head centre (84, 360) are 120 - 84 = 36 across and 360 - 340 = 20 up.
  EXPECT_EQ(ball.angle, static_cast<float>(std::atan(20.0 / 36.0)));
  // The ball is moved out along the launch angle to the head's rim: 84 + 48 * cos(0.5071) = 125.96
  // and 360 - 48 * sin(0.5071) = 336.69.
  EXPECT_NEAR(ball.x, 125.96, 0.005);
  EXPECT_NEAR(ball.y, 336.69, 0.005);
  // Velocity uses the speed from before the contact, 3, so vx is 3 * cos(0.5071). A positive vy
  // points up.
  EXPECT_NEAR(ball.vx, 2.6225, 5e-5);
  EXPECT_NEAR(ball.vy, 1.4569, 5e-5);
  EXPECT_EQ(ball.speed, 2.0f);  // 1.8 from standing, raised by the clamp
  EXPECT_EQ(ball.state, BallState::InPlay);
  EXPECT_EQ(match.touchCounter, 1);
  ASSERT_EQ(events.count, 1);
  EXPECT_EQ(events.items[0], (TickEvent{TickEventKind::Header, 1, 0}));
  EXPECT_EQ(player.hitPose, 3);  // ball 35 px to the net side of the player
  EXPECT_EQ(player.hitTimer, 20);
}

// Offsets are whole pixels, so half a pixel to either side counts as 0 across and only picks the
// branch. Right of the centre gives atan's own angle; on the centre line or left of it the angle
// is taken from 3.1415, hence 3.1415 - 1.5707964 = 1.5707036. The short constant also explains the
// 9.27e-5 leftovers.
TEST_F(ContactTest, StraightAboveAndLevelLaunches) {
  struct Case {
    const char* what;
    float bx, by;
    float angle;
    float vx, vy;  // per unit of speed, within 1e-6
  } cases[] = {
      {"above, a hair right", 84.5f, 320.0f, 1.5707964f, -4.37e-8f, 1.0f},
      {"above, on the axis", 84.0f, 320.0f, 1.5707036f, 9.27e-5f, 1.0f},
      {"above, a hair left", 83.5f, 320.0f, 1.5707036f, 9.27e-5f, 1.0f},
      {"centred: straight up", 84.0f, 360.0f, 1.5707036f, 9.27e-5f, 1.0f},
      {"level, right", 120.0f, 360.0f, 0.0f, 1.0f, 0.0f},
      {"level, left", 50.0f, 360.0f, 3.1415f, -1.0f, 9.27e-5f},
  };
  for (const Case& c : cases) {
    // Each contact rewrites speed, so without this reset later rows would launch at the wrong
    // speed.
    ball.speed = 3.0f;
    Head(c.bx, c.by);
    EXPECT_EQ(ball.angle, c.angle) << c.what;
    EXPECT_NEAR(ball.vx, 3.0f * c.vx, 3e-6) << c.what;
    EXPECT_NEAR(ball.vy, 3.0f * c.vy, 3e-6) << c.what;
    EXPECT_NEAR(std::hypot(ball.x - 84.0f, ball.y - 360.0f), 48.0, 1e-4) << c.what;
  }
}

// The factors are 0.6 idle, 1.2 jumping, 1.5 walking towards the ball's side and 0.5 walking away
// from it, with the result held within 2 to 6. Jumping at 6 gives 7.2, cut to 6; walking away at 3
// gives 1.5, raised to 2. An unlisted state leaves the speed as it was.
TEST_F(ContactTest, SpeedChainAndClamp) {
  struct Case {
    PlayerState state;
    float ballX;  // the ball is put left (x < 84) or right of the head
    float before, after;
  } cases[] = {
      {PlayerState::Idle, 120.0f, 3.0f, 2.0f},           {PlayerState::Idle, 120.0f, 6.0f, 3.6f},
      {PlayerState::Jump, 120.0f, 3.0f, 3.6f},           {PlayerState::Jump, 120.0f, 6.0f, 6.0f},
      {PlayerState::WalkRight, 120.0f, 3.0f, 4.5f},      {PlayerState::WalkRight, 50.0f, 3.0f, 2.0f},
      {PlayerState::WalkRight, 120.0f, 6.0f, 6.0f},      {PlayerState::WalkLeft, 50.0f, 3.0f, 4.5f},
      {PlayerState::WalkLeft, 120.0f, 5.0f, 2.5f},       {PlayerState::WalkLeft, 120.0f, 2.0f, 2.0f},
      {static_cast<PlayerState>(7), 120.0f, 5.5f, 5.5f},
  };
  for (const Case& c : cases) {
    player.state = c.state;
    ball.speed = c.before;
    Head(c.ballX, 340.0f);
    EXPECT_FLOAT_EQ(ball.speed, c.after) << static_cast<int>(c.state) << " " << c.before;
    // The new speed is stored for the next contact and does not affect this launch.
    EXPECT_NEAR(std::hypot(ball.vx, ball.vy), c.before, 1e-5);  // launched at the old speed
  }
}

// The count that would become 4000000 ends the rally instead: 3999998 still counts up to 3999999
// and reports a header, while 3999999 resets to 0 and reports only the fault.
TEST_F(ContactTest, FourMillionthContactIsAFault) {
  struct Case {
    int32_t counter;
    float bx;
    bool fault;
    int32_t points1, points2;
  } cases[] = {
      {3999998, 120.0f, false, 0, 0},
      {3999999, 120.0f, true, 1, 0},   // ball on player 1's side: player 1 scores
      {3999999, 1000.0f, true, 0, 1},  // head far right so x >= 320: player 2
  };
  for (const Case& c : cases) {
    events.Clear();
    match.scoreboard = Scoreboard{0, 0};
    // A fresh player has hitTimer 0, so the check below shows that a fault sets no hit pose. The
    // reference still names match.player1 after the assignment.
    player = Player{};
    player.x = c.bx > 500.0f ? 990 : 90;
    player.y = 430;
    match.touchCounter = c.counter;
    ball.state = BallState::InPlay;
    ball.timer = 0;
    Head(c.bx, 340.0f);
    EXPECT_EQ(match.touchCounter, c.fault ? 0 : c.counter + 1);
    ASSERT_EQ(events.count, 1);
    // Scores start at 0:0 on each pass, so the leading score in a fault event is 1 whichever side
    // gains the point.
    const TickEvent want =
        c.fault ? TickEvent{TickEventKind::Fault, c.points1 ? 1 : 2, 1} : TickEvent{TickEventKind::Header, 1, 0};
    EXPECT_EQ(events.items[0], want);
    EXPECT_EQ(ball.state, c.fault ? BallState::Dead : BallState::InPlay);
    EXPECT_EQ(ball.timer, c.fault ? 128 : 0);
    EXPECT_EQ(player.hitTimer, c.fault ? 0 : 20);
    EXPECT_EQ(match.scoreboard.points1, c.points1);
    EXPECT_EQ(match.scoreboard.points2, c.points2);
  }
}

// A ball within 20 px of the player's x, limits included, gives pose 2. Beyond that, pose 3 means
// the ball is on the net side and pose 1 the far side, so left and right swap between the halves.
// A ball at exactly 320 belongs to the right half.
TEST(SetHitPose, PoseFacesTheNetOfTheBallsHalf) {
  struct Case {
    int px, bx, pose;
  } cases[] = {
      {150, 129, 1}, {150, 130, 2}, {150, 170, 2}, {150, 171, 3},  // left half
      {450, 429, 3}, {450, 430, 2}, {450, 470, 2}, {450, 471, 1},  // right half
      {300, 319, 2}, {341, 320, 3},
  };
  for (const Case& c : cases) {
    Player p{};
    p.x = c.px;
    SetHitPose(&p, c.bx);
    EXPECT_EQ(p.hitPose, c.pose) << c.px << " " << c.bx;
    EXPECT_EQ(p.hitTimer, 20);
  }
}

}  // namespace
