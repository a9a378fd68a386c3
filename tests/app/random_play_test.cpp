// A million ticks of random buttons, mode switches and volume keys, in both
// modes, with the court's invariants checked after every tick.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>

#include "app/buttons.h"
#include "app/events.h"
#include "app/match.h"
#include "app/scoreboard.h"
#include "court/ball.h"
#include "court/player.h"
#include "support/game_fixture.h"

namespace {

class RandomPlayTest : public GameTest {
 protected:
  void TearDown() override {
    UseScriptedButtons(nullptr);
    GameTest::TearDown();
  }
  static void Release(int button) {
    SDL_Event e{};
    e.type = SDL_JOYBUTTONUP;
    e.jbutton.button = static_cast<Uint8>(button);
    HandleEvent(e);
  }
};

long TicksToRun() {
  const char* env = std::getenv("PARVONA_RANDOM_TICKS");
  const long ticks = env ? std::strtol(env, nullptr, 10) : 0;
  return ticks > 0 ? ticks : 1000000;
}

// What a tick may leave behind; empty when all is well.
std::string Violation(const Ball& b, const Player& p1, const Player& p2, bool headedThisTick) {
  std::ostringstream why;
  for (float v : {b.x, b.y, b.vx, b.vy, b.angle, b.speed, b.spin})
    if (!std::isfinite(v)) why << "a ball field is not finite; ";
  // A header puts the ball on the head circle, which may reach past a wall
  // until the next flight step brings it back.
  if ((b.state == InPlay || b.state == Dead) && !headedThisTick &&
      !(b.x >= 25.0f && b.x <= 615.0f && b.y >= 25.0f && b.y <= 405.0f))
    why << "ball off the court at (" << b.x << ", " << b.y << "); ";
  if (b.state == ServeIn && b.timer < 128 &&
      !(std::fabs(b.x - static_cast<float>(b.serveX)) <= 128.0f && b.y == 280.0f))
    why << "serving ball at (" << b.x << ", " << b.y << ") far from its anchor " << b.serveX << "; ";
  if (p1.x < 22 || p1.x > 278 || p2.x < 362 || p2.x > 618) why << "a player walked out of its half; ";
  for (const Player* p : {&p1, &p2})
    if (p->y < 370 || p->y > 430) why << "a player at height " << p->y << "; ";
  if (touchCounter < 0 || touchCounter >= 4000000) why << "touch counter " << touchCounter << "; ";
  return why.str();
}

TEST_F(RandomPlayTest, InvariantsHoldUnderRandomInput) {
  StartMatch();
  std::mt19937 rng(20261215);
  uint8_t held[ButtonCount] = {};
  UseScriptedButtons(held);
  const int playButtons[] = {2, 6, 15, 10, 12, 13, 11};
  const long total = TicksToRun();
  long ticks = 0, ticksInTwoPlayer = 0, points = 0, headers = 0;
  while (ticks < total) {
    // The event poll at the head of a pass: new held buttons now and then,
    // rarely a mode switch or a volume key.
    if (rng() % 8 == 0)
      for (int b : playButtons) held[b] = rng() % 3 == 0;
    if (rng() % 3000 == 0) Release(Button::ModeSwitch);
    if (rng() % 500 == 0) Release(rng() % 2 ? Button::VolumeUp : Button::VolumeDown);
    const int passTicks = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < passTicks; ++i, ++ticks) {
      const Scoreboard* boardBefore = ctx.scoreboard;
      const int scoreBefore = ctx.scoreboard->points1 + ctx.scoreboard->points2;
      const int p1Before = ctx.scoreboard->points1, p2Before = ctx.scoreboard->points2;
      const int32_t touchesBefore = touchCounter;
      RunTick(ctx);
      ticksInTwoPlayer += currentMode == TwoPlayer;
      const bool headed = touchCounter != touchesBefore;
      headers += headed;
      const std::string why = Violation(*ctx.ball, *ctx.player1, *ctx.player2, headed);
      ASSERT_EQ(why, "") << "after tick " << ticks + 1;
      if (ctx.scoreboard == boardBefore) {
        const int scored = ctx.scoreboard->points1 + ctx.scoreboard->points2 - scoreBefore;
        ASSERT_TRUE(scored == 0 || scored == 1) << "tick " << ticks + 1 << " scored " << scored;
        ASSERT_GE(ctx.scoreboard->points1, p1Before);
        ASSERT_GE(ctx.scoreboard->points2, p2Before);
        points += scored;
      } else {
        ASSERT_EQ(ctx.scoreboard->points1 + ctx.scoreboard->points2, 0) << "a new match starts at 0:0";
      }
    }
    EndMatchIfOver(ctx);
  }
  // The run really covered both modes and real play.
  EXPECT_GT(ticksInTwoPlayer, total / 10);
  EXPECT_GT(total - ticksInTwoPlayer, total / 10);
  EXPECT_GT(points, total / 10000);
  EXPECT_GT(headers, total / 10000);
  RecordProperty("points", static_cast<int>(points));
  RecordProperty("headers", static_cast<int>(headers));
}

}  // namespace
