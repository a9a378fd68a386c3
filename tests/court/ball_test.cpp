// The ball: serve swing, the rally's timeline, flight bounds and landings.
#include <gtest/gtest.h>

#include <cmath>

#include "court/ball.h"
#include "court/player.h"
#include "court_fixture.h"

namespace {

// A new match's ball and players, with both players parked where no head can
// reach the ball.
class BallTest : public CourtTest {
 protected:
  // A head's centre sits 70 px above y, so 4000 puts both centres at 3930, far below the floor
  // limit of 405.
  void SetUp() override { p1->y = p2->y = 4000; }
  // Events pile up in the fixture across ticks, so a test that counts them inside a loop has to
  // clear them on each pass.
  void Tick() { UpdateBall(match, events); }
  // An BallState::InPlay ball that keeps its height for one step: the gravity step
  // turns 0.04 into a vy of about -1e-9, far below a pixel's float spacing.
  void Place(float x, float y, float vx) {
    // Alpha, timer, speed, angle and touchCounter are not reset here; they keep what earlier steps
    // left.
    ball->state = BallState::InPlay;
    ball->x = x;
    ball->y = y;
    ball->vx = vx;
    ball->vy = 0.04f;
  }

  Ball* ball = &match.ball;
  Player* p1 = &match.player1;
  Player* p2 = &match.player2;
};

// The vy that Place's ball has after one gravity step. The subtraction is done in double and then
// narrowed, so exact comparisons hold. It is slightly negative because 0.04f lies just under 0.04.
const float kStillVy = static_cast<float>(static_cast<double>(0.04f) - 0.04);

TEST_F(BallTest, ServeSwingsInFadesInThenWaits) {
  EXPECT_EQ(ball->alpha, -1);  // nothing set before the first tick
  EXPECT_EQ(ball->x, 500.0f);
  Tick();
  EXPECT_EQ(ball->angle, 1.67075f);
  EXPECT_NEAR(ball->x, 137.227, 0.001);
  EXPECT_EQ(ball->y, 280.0f);
  EXPECT_EQ(ball->alpha, 1);
  // Alpha climbs by 2 a tick from -1, giving 1 after the first tick and -1 + 2 * 128 = 255 after
  // the last of these.
  for (int t = 2; t <= 128; ++t) Tick();
  EXPECT_EQ(ball->state, BallState::ServeIn);
  EXPECT_EQ(ball->alpha, 255);
  EXPECT_NEAR(ball->x, 149.769, 0.001);
  // At full alpha the ball is still about 0.23 px short of 150: the fade-in ends without the ball
  // having been moved onto that x.
  EXPECT_NE(ball->x, 150.0f);
  Tick();
  EXPECT_EQ(ball->state, BallState::ServeWait);
  EXPECT_EQ(ball->alpha, 255);
}

TEST_F(BallTest, LandingThenFadeServeSetUpSwingAndFirstContact) {
  Place(400.0f, 405.5f, 1.0f);  // lands on player 2's side: player 1 scores
  Tick();
  EXPECT_EQ(match.scoreboard.points1, 1);
  ASSERT_EQ(events.count, 1);
  EXPECT_EQ(events.items[0], (TickEvent{TickEventKind::Point, 1, 1}));
  // Kept from the landing tick to show that neither the fade nor the serve set-up changes the
  // angle.
  const float angle = ball->angle;
  // The landing tick sets the timer to 128, and each of the next 128 ticks takes 2 off alpha, from
  // 254 down to 0. The state stays Dead even on the tick that reaches 0.
  for (int t = 1; t <= 128; ++t) {
    Tick();
    ASSERT_EQ(ball->state, BallState::Dead) << t;
    ASSERT_EQ(ball->alpha, 256 - 2 * t) << t;
  }
  ball->x = 320.0f;  // exactly on the axis: the next serve is player 2's
  // Without sideways speed x is still exactly 320 when the serve's side is chosen.
  ball->vx = 0.0f;
  Tick();  // L+129: serve set-up
  EXPECT_EQ(ball->state, BallState::ServeIn);
  EXPECT_EQ(ball->serveX, 470);
  EXPECT_EQ(ball->serveY, 280);
  EXPECT_EQ(ball->speed, 3.0f);
  EXPECT_EQ(ball->spin, 0.0f);
  EXPECT_EQ(ball->angle, angle);
  EXPECT_EQ(ball->alpha, 0);
  // The set-up tick is followed by 128 full ServeIn ticks, L+130 to L+257; the change to ServeWait
  // takes one more.
  for (int t = 130; t <= 257; ++t) {
    Tick();
    ASSERT_EQ(ball->state, BallState::ServeIn) << t;
  }
  // A head just under the resting ball: the switch tick must not test it.
  p2->x = static_cast<int>(ball->x) + 6;
  // This puts the head centre at y 300, 20 px under the ball's 280 and well inside the 48 px
  // radius, so only the ball's state can hold the contact back.
  p2->y = 370;
  Tick();  // L+258
  EXPECT_EQ(ball->state, BallState::ServeWait);
  EXPECT_EQ(match.touchCounter, 0);
  Tick();  // L+259: the first contact
  EXPECT_EQ(ball->state, BallState::InPlay);
  EXPECT_EQ(match.touchCounter, 1);
  EXPECT_EQ(p2->hitTimer, 20);
}

TEST_F(BallTest, ServeSetUpPicksTheSideThatWonThePoint) {
  for (float x : {320.5f, 319.5f}) {
    ball->state = BallState::Dead;
    // An expired timer makes the very next tick the serve set-up, without running the fade.
    ball->timer = 0;
    ball->x = x;
    ball->y = 100.0f;
    ball->vx = 0.0f;
    Tick();
    // A ball dead at 320.5 was player 1's point and is served from 150; at 319.5 it was player 2's
    // and is served from 470.
    EXPECT_EQ(ball->serveX, x > 320.0f ? 150 : 470) << x;
  }
}

struct FlightCase {
  const char* what;
  float x, y, vx;
  float wantX, wantY, wantVx;
  bool landed;
};

// A position equal to a limit is left alone; only one beyond it is put back. At the left wall 26 -
// 1 = 25 passes unchanged, while 26 - 1.5 = 24.5 returns to 25 with vx flipped. Between 290 and
// 350 the net sends the ball to the nearer edge, the axis itself counting as left.
TEST_F(BallTest, FlightBoundsAreStrict) {
  const FlightCase cases[] = {
      {"left wall touched", 26.0f, 100.0f, -1.0f, 25.0f, 100.0f, -1.0f, false},
      {"left wall passed", 26.0f, 100.0f, -1.5f, 25.0f, 100.0f, 1.5f, false},
      {"right wall touched", 614.0f, 100.0f, 1.0f, 615.0f, 100.0f, 1.0f, false},
      {"right wall passed", 614.0f, 100.0f, 1.5f, 615.0f, 100.0f, -1.5f, false},
      {"ceiling touched", 100.0f, 25.0f, 0.0f, 100.0f, 25.0f, 0.0f, false},
      {"ceiling passed", 100.0f, 24.5f, 0.0f, 100.0f, 25.0f, 0.0f, false},
      {"floor touched", 100.0f, 405.0f, 0.0f, 100.0f, 405.0f, 0.0f, false},
      {"floor passed", 100.0f, 405.5f, 2.0f, 102.0f, 405.0f, 1.0f, true},
      {"left of net band", 290.0f, 300.0f, 0.0f, 290.0f, 300.0f, 0.0f, false},
      {"net side from the left", 290.0f, 300.0f, 0.01f, 290.0f, 300.0f, -0.01f, false},
      {"right of net band", 350.0f, 300.0f, 0.0f, 350.0f, 300.0f, 0.0f, false},
      {"net side from the right", 350.0f, 300.0f, -0.01f, 350.0f, 300.0f, 0.01f, false},
      {"net side at the axis", 319.0f, 300.0f, 1.0f, 290.0f, 300.0f, -1.0f, false},
      {"net side at its top", 300.0f, 240.0f, 0.0f, 290.0f, 240.0f, -0.0f, false},
      {"above the net", 300.0f, 215.0f, 0.0f, 300.0f, 215.0f, 0.0f, false},
  };
  for (const FlightCase& c : cases) {
    Place(c.x, c.y, c.vx);
    const bool landed = MoveBall(*ball, match.touchCounter);
    EXPECT_EQ(ball->x, c.wantX) << c.what;
    EXPECT_EQ(ball->y, c.wantY) << c.what;
    EXPECT_EQ(ball->vx, c.wantVx) << c.what;
    // Zero and negative zero compare equal, so only the sign bit shows that a ball with no
    // sideways speed was turned by the net.
    EXPECT_EQ(std::signbit(ball->vx), std::signbit(c.wantVx)) << c.what;
    EXPECT_EQ(landed, c.landed) << c.what;
  }
}

TEST_F(BallTest, VerticalBouncesFlipOrScaleVy) {
  Place(100.0f, 24.5f, 0.0f);
  MoveBall(*ball, match.touchCounter);
  EXPECT_EQ(ball->vy, -kStillVy);  // ceiling: sign flipped, speed kept

  Place(100.0f, 405.5f, 0.0f);
  MoveBall(*ball, match.touchCounter);
  EXPECT_EQ(ball->vy, kStillVy * -0.5f);  // floor halves

  // The net's top sends the ball back 1.2 times as fast, each time.
  Place(300.0f, 237.0f, 0.0f);
  // Gravity makes this -2.04, so the ball drops from 237 to 239.04, inside the net's top. It is
  // lifted to 215 and leaves at -2.04 * -1.2 = 2.448.
  ball->vy = -2.0f;
  MoveBall(*ball, match.touchCounter);
  const float once = static_cast<float>(static_cast<double>(-2.0f) - 0.04);
  EXPECT_EQ(ball->y, 215.0f);
  EXPECT_EQ(ball->vy, static_cast<float>(static_cast<double>(once) * -1.2));
  EXPECT_NEAR(ball->vy, 2.448, 1e-5);
}

// Crossing the axis is not enough. 319 + 1 and 321 - 1 both stop on 320 and clear the counter, but
// 319.5 + 1 = 320.5 steps over it and the 7 stays.
TEST_F(BallTest, TouchCounterClearsOnlyOnTheExactAxis) {
  struct Case {
    float x, vx;
    int32_t want;
  } cases[] = {{319.0f, 1.0f, 0}, {319.5f, 1.0f, 7}, {321.0f, -1.0f, 0}};
  for (const Case& c : cases) {
    match.touchCounter = 7;
    Place(c.x, 100.0f, c.vx);
    MoveBall(*ball, match.touchCounter);
    EXPECT_EQ(match.touchCounter, c.want) << c.x;
  }
}

TEST_F(BallTest, LandingScoresForTheFarSideAndReportsTheLeadingScore) {
  struct Case {
    float x;
    int32_t points1, points2;
    int32_t want1, want2;
    int32_t side, leading;
  } cases[] = {
      {319.5f, 0, 0, 0, 1, 2, 1},      {320.5f, 0, 0, 1, 0, 1, 1},    {319.5f, 5, 12, 5, 13, 2, 13},
      {319.5f, 14, 13, 14, 14, 2, 14}, {319.5f, 3, 14, 3, 15, 2, 15}, {400.0f, 14, 3, 15, 3, 1, 15},
  };
  for (const Case& c : cases) {
    events.Clear();
    match.scoreboard = Scoreboard{c.points1, c.points2};
    // The previous row left the ball Dead, so it must be put back in play before it can land
    // again.
    Place(c.x, 405.5f, 0.0f);
    Tick();
    EXPECT_EQ(match.scoreboard.points1, c.want1) << c.x;
    EXPECT_EQ(match.scoreboard.points2, c.want2) << c.x;
    EXPECT_EQ(ball->state, BallState::Dead);
    EXPECT_EQ(ball->timer, 128);
    ASSERT_EQ(events.count, 1);
    EXPECT_EQ(events.items[0], (TickEvent{TickEventKind::Point, c.side, c.leading})) << c.points1 << ":" << c.points2;
  }
}

TEST_F(BallTest, DeadAndServeInNeverHeadTheBall) {
  p1->y = 360;  // head centre (150, 290)
  p1->x = 156;
  for (BallState state : {BallState::Dead, BallState::ServeIn}) {
    ball->state = state;
    // Neither state runs out within one tick from here, so the ball, lying right on the head's
    // centre, is tested in the state just set.
    ball->timer = 5;
    ball->x = 150.0f;
    ball->y = 290.0f;
    ball->vx = 0.0f;
    ball->vy = 0.0f;
    Tick();
    EXPECT_EQ(ball->state, state);
  }
  EXPECT_EQ(events.count, 0);
  EXPECT_EQ(match.touchCounter, 0);
}

}  // namespace
