// Matches and modes: NewMatch's partial failure, the end of a match, the mode switch.
#include <gtest/gtest.h>

#include <cstring>

#include "app/buttons.h"
#include "app/mainloop.h"
#include "app/match.h"
#include "app/pacer.h"
#include "app/scoreboard.h"
#include "court/ball.h"
#include "present/bitmap.h"
#include "present/draw.h"
#include "present/sprite_strip.h"
#include "support/headless_game.h"

namespace {

uint32_t fakeNow = 0;

class MatchTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    StartMatch();
    fakeNow = 0;
    saved = SetPacerClock({[] { return fakeNow; }, [](uint32_t ms) { fakeNow += ms; }});
  }
  void TearDown() override {
    SetPacerClock(saved);
    GameTest::TearDown();
  }
  // One main-loop pass that runs `ticks` ticks.
  Flow Pass(int ticks) {
    fakeNow = static_cast<uint32_t>(framePacer.gameTime + 10 * ticks);
    PassDriver game;
    return RunPass(ctx, game);
  }
  // The screen's pixels inside a rectangle, row by row.
  static std::vector<Uint16> Pixels(SDL_Surface* s, int x0, int y0, int w, int h) {
    std::vector<Uint16> out;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) out.push_back(static_cast<const Uint16*>(s->pixels)[y * s->pitch / 2 + x]);
    return out;
  }
  std::vector<Uint16> ScoreAsDrawn(int value, int x) {
    SDL_Surface* ref = SDL_ConvertSurface(ctx.screen, ctx.screen->format, SDL_SWSURFACE);
    DrawBackground(ref, ctx.background);
    DrawNumber(ctx.scoreboard->digits, value, x, ref);
    auto px = Pixels(ref, x, 10, 70, 40);
    SDL_FreeSurface(ref);
    return px;
  }
  PacerClock saved{};
};

TEST_F(MatchTest, AwardPointScoresForPlayerOneOnlyOnOne) {
  const struct {
    int player;
    int points1;
    int points2;
  } cases[] = {{1, 1, 0}, {2, 0, 1}, {0, 0, 1}, {-1, 0, 1}, {7, 0, 1}};
  for (const auto& c : cases) {
    Scoreboard board{nullptr, 0, 0};
    AwardPoint(&board, c.player);
    EXPECT_EQ(board.points1, c.points1) << c.player;
    EXPECT_EQ(board.points2, c.points2) << c.player;
  }
}

TEST_F(MatchTest, NewMatchKeepsWhatItCouldNotReplace) {
  Ball* oldBall = ctx.ball;
  Player* oldPlayer1 = ctx.player1;
  Player* oldPlayer2 = ctx.player2;
  Scoreboard* oldBoard = ctx.scoreboard;
  oldBoard->points1 = 3;
  oldBoard->points2 = 4;
  data.remove("personaje_2.bmp");

  EXPECT_EQ(NewMatch(ctx), 1);
  EXPECT_NE(ctx.ball, oldBall);
  EXPECT_NE(ctx.player1, oldPlayer1);
  EXPECT_EQ(ctx.player2, oldPlayer2);
  EXPECT_EQ(ctx.scoreboard, oldBoard);
  EXPECT_EQ(ctx.scoreboard->points1, 3);
  EXPECT_EQ(ctx.ball->state, BallState::ServeIn);
}

TEST_F(MatchTest, NewMatchStopsAtTheFirstFailure) {
  Ball* oldBall = ctx.ball;
  Player* oldPlayer1 = ctx.player1;
  data.remove("pelota.bmp");
  EXPECT_EQ(NewMatch(ctx), 1);
  EXPECT_EQ(ctx.ball, oldBall);
  EXPECT_EQ(ctx.player1, oldPlayer1) << "nothing after the failed creation is replaced";
}

TEST_F(MatchTest, AFinishedMatchIsDrawnOnceThenReplaced) {
  for (int winner : {1, 2}) {
    SCOPED_TRACE(winner);
    sounds.clear();
    Scoreboard* board = ctx.scoreboard;
    (winner == 1 ? board->points1 : board->points2) = WinningScore;
    const auto expected = ScoreAsDrawn(15, winner == 1 ? 20 : 550);
    ASSERT_EQ(Pass(1), Flow::GoOn);
    EXPECT_EQ(Pixels(ctx.screen, winner == 1 ? 20 : 550, 10, 70, 40), expected) << "the 15 is shown";
    EXPECT_EQ(sounds, std::vector<SoundId>{SoundId::MatchOver});
    EXPECT_NE(ctx.scoreboard, board);
    EXPECT_EQ(ctx.scoreboard->points1, 0);
    EXPECT_EQ(ctx.scoreboard->points2, 0);
    sounds.clear();
    ASSERT_EQ(Pass(1), Flow::GoOn);
    EXPECT_EQ(Pixels(ctx.screen, 20, 10, 70, 40), ScoreAsDrawn(0, 20));
    EXPECT_TRUE(sounds.empty());
  }
}

// One long pass can hold two points (a header in the landing tick, another
// landing soon after): a score that jumps from 14 to 16 still ends the match.
TEST_F(MatchTest, AScorePastFifteenEndsTheMatchToo) {
  ctx.scoreboard->points1 = 16;
  ctx.scoreboard->points2 = 9;
  ASSERT_EQ(Pass(1), Flow::GoOn);
  EXPECT_EQ(sounds, std::vector<SoundId>{SoundId::MatchOver});
  EXPECT_EQ(ctx.scoreboard->points1, 0);
  ctx.scoreboard->points2 = 14;
  sounds.clear();
  ASSERT_EQ(Pass(1), Flow::GoOn);
  EXPECT_TRUE(sounds.empty());
  EXPECT_EQ(ctx.scoreboard->points2, 14);
}

TEST_F(MatchTest, ModeSwitchHappensAtTheEndOfThePassFirstTick) {
  ctx.scoreboard->points1 = 7;
  Ball* oldBall = ctx.ball;
  PushButton(Button::ModeSwitch, false);
  ASSERT_EQ(Pass(3), Flow::GoOn);
  EXPECT_EQ(currentMode, GameMode::TwoPlayer);
  EXPECT_EQ(ctx.background, backgroundB);
  EXPECT_EQ(sounds, (std::vector<SoundId>{SoundId::ModeSwitch, SoundId::ModeSwitch}));
  EXPECT_NE(ctx.ball, oldBall);
  EXPECT_EQ(ctx.scoreboard->points1, 0);
  // The new match ran the pass's second and third ticks.
  EXPECT_EQ(ctx.ball->timer, 126);
  EXPECT_EQ(switchRequested, 0);

  PushButton(Button::ModeSwitch, false);
  ASSERT_EQ(Pass(1), Flow::GoOn);
  EXPECT_EQ(currentMode, GameMode::VsCpu);
  EXPECT_EQ(ctx.background, backgroundA);
}

TEST_F(MatchTest, TwoReleasesInOnePassGiveOneSwitch) {
  PushButton(Button::ModeSwitch, false);
  PushButton(Button::ModeSwitch, false);
  ASSERT_EQ(Pass(2), Flow::GoOn);
  EXPECT_EQ(currentMode, GameMode::TwoPlayer);
  EXPECT_EQ(sounds, (std::vector<SoundId>{SoundId::ModeSwitch, SoundId::ModeSwitch, SoundId::ModeSwitch}));
}

}  // namespace
