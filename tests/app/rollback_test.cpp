// Rollback inside the running game: steps ahead and back between real ticks are heard,
// seen and read by no one; the game goes on exactly as without them.
#include <gtest/gtest.h>

#include <vector>

#include "app/buttons.h"
#include "app/controls.h"
#include "app/mainloop.h"
#include "app/match.h"
#include "app/startup.h"
#include "court/state_codec.h"
#include "court/step.h"
#include "support/headless_game.h"

namespace {

// Player 1 chases the ball, player 2 walks now and then, the mode switches twice;
// with `rollback`, every tick is followed by 1 to 30 ticks stepped ahead and undone.
class PatternDriver : public PassDriver {
 public:
  PatternDriver(GameContext& ctx, bool rollback) : ctx_(ctx), rollback_(rollback) { UseScriptedButtons(held_); }
  ~PatternDriver() override { UseScriptedButtons(nullptr); }
  PatternDriver(const PatternDriver&) = delete;
  PatternDriver& operator=(const PatternDriver&) = delete;

  Flow Events() override {
    if (ticks_ >= 6000) return Flow::Quit;
    // Player 1 stands under the ball on its side and jumps as it comes down to head height.
    const Ball& b = ctx_.match.ball;
    const float px = static_cast<float>(ctx_.match.player1.x);
    held_[Button::P1Left] = b.x < 320.0f && px > b.x - 10.0f;
    held_[Button::P1Right] = b.x < 320.0f && px < b.x - 25.0f;
    held_[Button::P1JumpVsCpu] = held_[Button::P1JumpTwoPlayer] = b.x < 320.0f && b.y > 260.0f && b.y < 300.0f;
    held_[Button::P2Left] = ticks_ % 400 < 100;
    if (ticks_ >= nextSwitch_) {
      QueueButton(Button::ModeSwitch, false);
      nextSwitch_ += 2500;
    }
    return PassDriver::Events();
  }
  int TicksDue() override { return 1 + static_cast<int>(ticks_ % 3); }
  void TickDone(const GameContext&) override {
    ++ticks_;
    hashes.push_back(HashState(ctx_.match));
    if (!rollback_) return;
    const MatchSprites pictures = ctx_.sprites;
    const MatchState saved = ctx_.match;
    TickInput input;
    GatherTickInput(ctx_, input);
    input.switchRequested = ticks_ % 7 == 0;  // predicted switches too
    TickEvents events;
    for (long k = 0; k < 1 + ticks_ % 30; ++k) Step(ctx_.match, input, events);
    ctx_.match = saved;
    picturesKept = picturesKept && pictures.ball == ctx_.sprites.ball && pictures.digits == ctx_.sprites.digits;
  }
  bool DrawsFrame() override { return false; }

  std::vector<uint64_t> hashes;
  bool picturesKept = true;

 private:
  GameContext& ctx_;
  const bool rollback_;
  long ticks_ = 0;
  long nextSwitch_ = 1250;
  uint8_t held_[ButtonCount] = {};
};

struct Played {
  std::vector<uint64_t> hashes;
  std::vector<SoundId> sounds;
  bool picturesKept;
};

class RollbackTest : public GameTest {
 protected:
  // One whole run from start-up, in a fresh context.
  Played Play(bool rollback) {
    ctx = GameContext{};
    sounds.clear();
    StartMatch();
    PatternDriver driver(ctx, rollback);
    while (RunPass(ctx, driver) == Flow::GoOn) {
    }
    Played run{driver.hashes, sounds, driver.picturesKept};
    ShutdownGame(ctx);
    ctx.screen = nullptr;
    return run;
  }
};

TEST_F(RollbackTest, StepsAheadAndBackChangeNothingHeardOrPlayed) {
  const Played straight = Play(false);
  const Played rolled = Play(true);
  ASSERT_EQ(straight.hashes.size(), 6000u);
  EXPECT_EQ(rolled.hashes, straight.hashes);
  EXPECT_EQ(rolled.sounds, straight.sounds) << "a tick stepped ahead or again plays nothing";
  EXPECT_TRUE(rolled.picturesKept) << "nor loads a picture";
  // The pattern reaches what rollback must not repeat: headers and both switches.
  int headers = 0, switches = 0;
  for (SoundId id : straight.sounds) {
    headers += id == SoundId::HeaderHit;
    switches += id == SoundId::ModeSwitch;
  }
  EXPECT_GT(headers, 0);
  EXPECT_EQ(switches, 4) << "two switches, each heard at the release and at the new match";
}

}  // namespace
