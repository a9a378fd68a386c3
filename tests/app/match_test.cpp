// Matches and modes: NewMatch's partial failure, the end of a match, the mode switch.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/buttons.h"
#include "app/mainloop.h"
#include "app/match.h"
#include "app/pacer.h"
#include "court/ball.h"
#include "court/geometry.h"
#include "present/bitmap.h"
#include "present/draw.h"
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
    DrawNumber(ctx.sprites.digits, value, x, ref);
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
    Scoreboard board{0, 0};
    AwardPoint(&board, c.player);
    EXPECT_EQ(board.points1, c.points1) << c.player;
    EXPECT_EQ(board.points2, c.points2) << c.player;
  }
}

// Each object of the old match, marked so that a new one is told apart by its fields.
void MarkOldMatch(GameContext& ctx) {
  ctx.match.ball.state = BallState::InPlay;
  ctx.match.ball.x = 123.0f;
  ctx.match.player1.x = 100;
  ctx.match.player2.x = 400;
  ctx.match.scoreboard = Scoreboard{3, 4};
}

struct PartialCase {
  const char* missing;
  int made;  // objects made before the missing picture stopped NewMatch
};

TEST_F(MatchTest, NewMatchKeepsWhatItCouldNotReplace) {
  const PartialCase cases[] = {{"pelota.bmp", 0}, {"personaje_1.bmp", 1}, {"personaje_2.bmp", 2}, {"fuente.bmp", 3}};
  for (const PartialCase& c : cases) {
    SCOPED_TRACE(c.missing);
    ASSERT_EQ(NewMatch(ctx), 0);
    MarkOldMatch(ctx);
    const MatchState old = ctx.match;
    const MatchSprites oldSprites = ctx.sprites;
    std::ifstream file(data.file(c.missing), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    data.remove(c.missing);

    EXPECT_EQ(NewMatch(ctx), 1);
    // Made objects start afresh with their new pictures; the rest keep the whole old object.
    EXPECT_EQ(ctx.match.ball.state, c.made >= 1 ? BallState::ServeIn : BallState::InPlay);
    EXPECT_EQ(ctx.match.ball.x, c.made >= 1 ? 500.0f : 123.0f);
    EXPECT_EQ(ctx.sprites.ball != oldSprites.ball, c.made >= 1);
    EXPECT_EQ(ctx.match.player1.x, c.made >= 2 ? 90 : 100);
    EXPECT_EQ(ctx.sprites.player1 != oldSprites.player1, c.made >= 2);
    EXPECT_EQ(ctx.match.player2.x, c.made >= 3 ? 480 : 400);
    EXPECT_EQ(ctx.sprites.player2 != oldSprites.player2, c.made >= 3);
    EXPECT_EQ(ctx.match.scoreboard.points1, 3) << "the scoreboard comes last and is never made here";
    EXPECT_EQ(ctx.sprites.digits, oldSprites.digits);
    EXPECT_EQ(ctx.match.touchCounter, old.touchCounter);
    data.write(c.missing, bytes);
  }
}

// A tick that switches the mode loads the new match's pictures before it runs; a
// picture that cannot be loaded keeps the old objects from it on, as NewMatch does.
TEST_F(MatchTest, ModeSwitchWithAMissingPictureKeepsTheOldObjects) {
  MarkOldMatch(ctx);
  const MatchSprites oldSprites = ctx.sprites;
  data.remove("personaje_2.bmp");
  QueueButton(Button::ModeSwitch, false);
  ASSERT_EQ(Pass(1), Flow::GoOn);
  EXPECT_EQ(ctx.match.mode, GameMode::TwoPlayer);
  EXPECT_EQ(ctx.match.ball.state, BallState::ServeIn);
  EXPECT_NE(ctx.sprites.ball, oldSprites.ball);
  EXPECT_NE(ctx.sprites.player1, oldSprites.player1);
  EXPECT_EQ(ctx.sprites.player2, oldSprites.player2);
  EXPECT_EQ(ctx.sprites.digits, oldSprites.digits);
  EXPECT_EQ(ctx.match.scoreboard.points1, 3);
  EXPECT_EQ(ctx.match.scoreboard.points2, 4);
}

// The sounds a tick's events stand for, in their order.
TEST_F(MatchTest, TickEventsPlayTheirSoundsInOrder) {
  struct Case {
    std::vector<TickEvent> events;
    std::vector<SoundId> heard;
  } cases[] = {
      {{{TickEventKind::Point, 2, 14}}, {SoundId::PointScored}},
      {{{TickEventKind::Point, 1, 15}}, {}},  // the main loop announces the end instead
      {{{TickEventKind::Point, 1, 16}}, {}},
      {{{TickEventKind::Header, 1, 0}, {TickEventKind::Header, 2, 0}}, {SoundId::HeaderHit, SoundId::HeaderHit}},
      {{{TickEventKind::Point, 2, 3}, {TickEventKind::Fault, 1, 4}}, {SoundId::PointScored, SoundId::Fault}},
      {{{TickEventKind::Header, 2, 0}, {TickEventKind::ModeSwitch, 0, 0}}, {SoundId::HeaderHit, SoundId::ModeSwitch}},
  };
  for (const Case& c : cases) {
    sounds.clear();
    TickEvents events{};
    for (const TickEvent& e : c.events) events.Add(e.kind, e.side, e.leading);
    ApplyTickEvents(ctx, events, MatchSprites{}, 0);
    EXPECT_EQ(sounds, c.heard) << c.events.size();
  }
}

TEST_F(MatchTest, AFinishedMatchIsDrawnOnceThenReplaced) {
  for (int winner : {1, 2}) {
    SCOPED_TRACE(winner);
    sounds.clear();
    SDL_Surface* digits = ctx.sprites.digits;
    (winner == 1 ? ctx.match.scoreboard.points1 : ctx.match.scoreboard.points2) = WinningScore;
    const auto expected = ScoreAsDrawn(15, winner == 1 ? 20 : 550);
    ASSERT_EQ(Pass(1), Flow::GoOn);
    EXPECT_EQ(Pixels(ctx.screen, winner == 1 ? 20 : 550, 10, 70, 40), expected) << "the 15 is shown";
    EXPECT_EQ(sounds, std::vector<SoundId>{SoundId::MatchOver});
    EXPECT_NE(ctx.sprites.digits, digits) << "a new match, its digits loaded again";
    EXPECT_EQ(ctx.match.scoreboard.points1, 0);
    EXPECT_EQ(ctx.match.scoreboard.points2, 0);
    sounds.clear();
    ASSERT_EQ(Pass(1), Flow::GoOn);
    EXPECT_EQ(Pixels(ctx.screen, 20, 10, 70, 40), ScoreAsDrawn(0, 20));
    EXPECT_TRUE(sounds.empty());
  }
}

// One long pass can hold two points (a header in the landing tick, another
// landing soon after): a score that jumps from 14 to 16 still ends the match.
TEST_F(MatchTest, AScorePastFifteenEndsTheMatchToo) {
  ctx.match.scoreboard = Scoreboard{16, 9};
  ASSERT_EQ(Pass(1), Flow::GoOn);
  EXPECT_EQ(sounds, std::vector<SoundId>{SoundId::MatchOver});
  EXPECT_EQ(ctx.match.scoreboard.points1, 0);
  ctx.match.scoreboard.points2 = 14;
  sounds.clear();
  ASSERT_EQ(Pass(1), Flow::GoOn);
  EXPECT_TRUE(sounds.empty());
  EXPECT_EQ(ctx.match.scoreboard.points2, 14);
}

TEST_F(MatchTest, ModeSwitchHappensAtTheEndOfThePassFirstTick) {
  ctx.match.scoreboard.points1 = 7;
  SDL_Surface* oldBall = ctx.sprites.ball;
  QueueButton(Button::ModeSwitch, false);
  ASSERT_EQ(Pass(3), Flow::GoOn);
  EXPECT_EQ(ctx.match.mode, GameMode::TwoPlayer);
  EXPECT_EQ(ctx.background, backgroundB);
  EXPECT_EQ(sounds, (std::vector<SoundId>{SoundId::ModeSwitch, SoundId::ModeSwitch}));
  EXPECT_NE(ctx.sprites.ball, oldBall);
  EXPECT_EQ(ctx.match.scoreboard.points1, 0);
  // The new match ran the pass's second and third ticks.
  EXPECT_EQ(ctx.match.ball.timer, 126);
  EXPECT_EQ(switchRequested, 0);

  QueueButton(Button::ModeSwitch, false);
  ASSERT_EQ(Pass(1), Flow::GoOn);
  EXPECT_EQ(ctx.match.mode, GameMode::VsCpu);
  EXPECT_EQ(ctx.background, backgroundA);
}

TEST_F(MatchTest, TwoReleasesInOnePassGiveOneSwitch) {
  QueueButton(Button::ModeSwitch, false);
  QueueButton(Button::ModeSwitch, false);
  ASSERT_EQ(Pass(2), Flow::GoOn);
  EXPECT_EQ(ctx.match.mode, GameMode::TwoPlayer);
  EXPECT_EQ(sounds, (std::vector<SoundId>{SoundId::ModeSwitch, SoundId::ModeSwitch, SoundId::ModeSwitch}));
}

}  // namespace
