// A million ticks of random buttons, mode switches and volume keys, in both
// modes, with the court's invariants checked after every tick.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>

#include "app/buttons.h"
#include "app/events.h"
#include "app/mainloop.h"
#include "app/match.h"
#include "court/ball.h"
#include "court/geometry.h"
#include "court/player.h"
#include "support/headless_game.h"

namespace {

using RandomPlayTest = GameTest;

long TicksToRun() {
  const char* env = std::getenv("PARVONA_RANDOM_TICKS");
  const long ticks = env ? std::strtol(env, nullptr, 10) : 0;
  return ticks > 0 ? ticks : 1000000;
}

// What a tick may leave behind; empty when all is well.
std::string Violation(const MatchState& m, bool headedThisTick) {
  const Ball& b = m.ball;
  const Player& p1 = m.player1;
  const Player& p2 = m.player2;
  std::ostringstream why;
  for (float v : {b.x, b.y, b.vx, b.vy, b.angle, b.speed, b.spin})
    if (!std::isfinite(v)) why << "a ball field is not finite; ";
  // A header puts the ball on the head circle, which may reach past a wall
  // until the next flight step brings it back.
  if ((b.state == BallState::InPlay || b.state == BallState::Dead) && !headedThisTick &&
      !(b.x >= 25.0f && b.x <= 615.0f && b.y >= 25.0f && b.y <= 405.0f))
    why << "ball off the court at (" << b.x << ", " << b.y << "); ";
  if (b.state == BallState::ServeIn && b.timer < FadeTicks &&
      !(std::fabs(b.x - static_cast<float>(b.serveX)) <= 128.0f && b.y == 280.0f))
    why << "serving ball at (" << b.x << ", " << b.y << ") far from its anchor " << b.serveX << "; ";
  if (p1.x < 22 || p1.x > 278 || p2.x < 362 || p2.x > 618) why << "a player walked out of its half; ";
  for (const Player* p : {&p1, &p2})
    if (p->y < 370 || p->y > 430) why << "a player at height " << p->y << "; ";
  if (m.touchCounter < 0 || m.touchCounter >= 4000000) why << "touch counter " << m.touchCounter << "; ";
  return why.str();
}

// The game's passes with random buttons at the head of each, and the
// invariants checked after every tick; no pictures, for speed.
class RandomDriver : public PassDriver {
 public:
  RandomDriver(GameContext& ctx, long total) : ctx_(ctx), total_(total) { UseScriptedButtons(held_); }
  ~RandomDriver() override { UseScriptedButtons(nullptr); }
  RandomDriver(const RandomDriver&) = delete;
  RandomDriver& operator=(const RandomDriver&) = delete;

  // New held buttons now and then, rarely a mode switch or a volume key.
  Flow Events() override {
    if (ticks >= total_ || !failure.empty()) return Flow::Quit;
    if (rng_() % 8 == 0)
      for (int b : playButtons) held_[b] = rng_() % 3 == 0;
    if (rng_() % 3000 == 0) HandleEvent(JoystickButtonEvent(Button::ModeSwitch, false));
    if (rng_() % 500 == 0) HandleEvent(JoystickButtonEvent(rng_() % 2 ? Button::VolumeUp : Button::VolumeDown, false));
    return Flow::GoOn;
  }
  int TicksDue() override {
    Snapshot();
    return 1 + static_cast<int>(rng_() % 3);
  }
  void TickDone(const GameContext& ctx) override {
    ++ticks;
    const MatchState& m = ctx.match;
    ticksInTwoPlayer += m.mode == GameMode::TwoPlayer;
    const bool headed = m.touchCounter != touchesBefore_;
    headers += headed;
    std::string why = Violation(m, headed);
    // A tick starts a new match only by switching the mode.
    if (m.mode == modeBefore_) {
      const int scored = m.scoreboard.points1 + m.scoreboard.points2 - scoreBefore_;
      if (scored != 0 && scored != 1) why += "scored " + std::to_string(scored) + " in one tick; ";
      if (m.scoreboard.points1 < p1Before_ || m.scoreboard.points2 < p2Before_) why += "a score went down; ";
      points += scored;
    } else if (m.scoreboard.points1 + m.scoreboard.points2 != 0) {
      why += "a new match did not start at 0:0; ";
    }
    if (!why.empty() && failure.empty()) failure = "after tick " + std::to_string(ticks) + ": " + why;
    Snapshot();
  }
  bool DrawsFrame() override { return false; }

  long ticks = 0, ticksInTwoPlayer = 0, points = 0, headers = 0;
  std::string failure;

 private:
  void Snapshot() {
    const MatchState& m = ctx_.match;
    modeBefore_ = m.mode;
    scoreBefore_ = m.scoreboard.points1 + m.scoreboard.points2;
    p1Before_ = m.scoreboard.points1;
    p2Before_ = m.scoreboard.points2;
    touchesBefore_ = m.touchCounter;
  }
  static constexpr int playButtons[] = {Button::P1Left, Button::P1Right, Button::P1JumpVsCpu, Button::P1JumpTwoPlayer,
                                        Button::P2Left, Button::P2Right, Button::P2Jump};
  GameContext& ctx_;
  const long total_;
  std::mt19937 rng_{20261215};
  uint8_t held_[ButtonCount] = {};
  GameMode modeBefore_ = GameMode::VsCpu;
  int scoreBefore_ = 0, p1Before_ = 0, p2Before_ = 0;
  int32_t touchesBefore_ = 0;
};

TEST_F(RandomPlayTest, InvariantsHoldUnderRandomInput) {
  StartMatch();
  const long total = TicksToRun();
  RandomDriver driver(ctx, total);
  while (RunPass(ctx, driver) == Flow::GoOn) {
  }
  ASSERT_EQ(driver.failure, "");
  EXPECT_GE(driver.ticks, total);
  // The run really covered both modes and real play.
  EXPECT_GT(driver.ticksInTwoPlayer, total / 10);
  EXPECT_GT(driver.ticks - driver.ticksInTwoPlayer, total / 10);
  EXPECT_GT(driver.points, total / 10000);
  EXPECT_GT(driver.headers, total / 10000);
  RecordProperty("points", static_cast<int>(driver.points));
  RecordProperty("headers", static_cast<int>(driver.headers));
}

}  // namespace
