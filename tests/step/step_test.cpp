// One tick as a function: the mode switch and its new match, and the order of events.
#include <gtest/gtest.h>

#include "court/button_numbers.h"
#include "court/geometry.h"
#include "court/step.h"

namespace {

// A played-looking match: everything away from a new match's values.
MatchState MarkedMatch() {
  // The mode is left as FirstMatchState sets it, VsCpu, so a single switch leads to TwoPlayer. The
  // positions and scores set below differ from those of a new match, which lets a test tell a
  // restarted object from a kept one.
  MatchState m = FirstMatchState();
  m.ball.state = BallState::Dead;
  m.ball.timer = 50;
  m.ball.x = 400.0f;
  m.ball.y = 100.0f;
  m.player1.x = 150;
  m.player2.x = 500;
  m.scoreboard = Scoreboard{5, 6};
  m.touchCounter = 33;
  return m;
}

TEST(Step, ASwitchFlipsTheModeLastAndStartsTheObjectsThatCouldBeMade) {
  struct Case {
    // Counts objects in a fixed order: ball, player 1, player 2, scoreboard. With 2 the ball and
    // player 1 start afresh while player 2 and the score stay; with 0 only the mode changes.
    uint8_t made;
    bool ball, player1, player2, scoreboard;  // started afresh
  } cases[] = {
      {4, true, true, true, true},    {3, true, true, true, false},    {2, true, true, false, false},
      {1, true, false, false, false}, {0, false, false, false, false},
  };
  for (const Case& c : cases) {
    // The request may wait in the state or arrive with the input; both must end the same way, with
    // the state's flag cleared.
    for (bool pending : {false, true}) {
      SCOPED_TRACE(std::to_string(c.made) + (pending ? " pending in the state" : " asked by the input"));
      MatchState m = MarkedMatch();
      m.switchRequested = pending ? 1 : 0;
      TickInput input = QuietInput();
      input.switchRequested = pending ? 0 : 1;
      input.objectsMade = c.made;
      TickEvents events{};
      events.Add(TickEventKind::Header, 1, 0);  // left from an earlier tick: cleared
      Step(m, input, events);
      EXPECT_EQ(m.mode, GameMode::TwoPlayer);
      EXPECT_EQ(m.switchRequested, 0);
      ASSERT_EQ(events.count, 1);
      EXPECT_EQ(events.items[0], (TickEvent{TickEventKind::ModeSwitch, 0, 0}));
      // Compared as a truth value, so one line covers both outcomes: a kept ball does not meet the
      // new match's values.
      EXPECT_EQ(m.ball.state == BallState::ServeIn && m.ball.x == 500.0f, c.ball);
      EXPECT_EQ(m.player1.x == 90, c.player1);
      EXPECT_EQ(m.player2.x == 480, c.player2);
      EXPECT_EQ(m.scoreboard.points1 == 0 && m.scoreboard.points2 == 0, c.scoreboard);
      EXPECT_EQ(m.touchCounter, 33) << "a new match keeps the touch counter";
    }
  }
}

TEST(Step, TheTickUsesTheModeInForceAtItsStart) {
  MatchState m = FirstMatchState();
  TickInput input = QuietInput();
  input.buttons = 1u << Button::P2Right;  // read in TwoPlayer only
  input.switchRequested = 1;
  TickEvents events{};
  Step(m, input, events);  // VsCpu tick: the CPU drives player 2, then the switch
  EXPECT_EQ(m.mode, GameMode::TwoPlayer);
  // Left set, the request would flip the mode back at the end of the next tick. The button stays
  // held and now moves player 2.
  input.switchRequested = 0;
  Step(m, input, events);
  EXPECT_EQ(m.player2.state, PlayerState::WalkRight);
}

TEST(Step, ALandingUnderAHeadIsAPointThenAHeader) {
  MatchState m = FirstMatchState();
  m.ball.state = BallState::InPlay;
  m.ball.x = 84.0f;  // above player 1's head centre (84, 360)
  m.ball.y = 405.5f;
  m.ball.vx = 0.0f;
  m.ball.vy = 0.04f;
  // Side 2 is one point short of 15, so the landing also ends the match.
  m.scoreboard = Scoreboard{2, 14};
  TickEvents events{};
  Step(m, QuietInput(), events);
  ASSERT_EQ(events.count, 2);
  EXPECT_EQ(events.items[0], (TickEvent{TickEventKind::Point, 2, 15}));
  EXPECT_EQ(events.items[1], (TickEvent{TickEventKind::Header, 1, 0}));
  EXPECT_EQ(m.ball.state, BallState::InPlay) << "the header relaunches; the point stands";
  EXPECT_EQ(m.scoreboard.points2, 15);
  // Step leaves the finished score in place. Replacing the match is the caller's work, as Advance
  // does at the end of a pass.
  EXPECT_TRUE(MatchIsOver(m));
}

TEST(Step, PadsAddToTheirPlayersSlots) {
  struct Case {
    GameMode mode;
    // No buttons are pressed, so all movement comes from the pads. Pad 1 counts only in TwoPlayer.
    uint8_t pad0, pad1;
    PlayerState p1, p2;  // after one tick
  } cases[] = {
      {GameMode::VsCpu, PadMove::Left, 0, PlayerState::WalkLeft, PlayerState::Idle},
      {GameMode::TwoPlayer, PadMove::Right, PadMove::Left, PlayerState::WalkRight, PlayerState::WalkLeft},
      {GameMode::TwoPlayer, 0, PadMove::Jump, PlayerState::Idle, PlayerState::Jump},
      {GameMode::VsCpu, 0, PadMove::Jump, PlayerState::Idle, PlayerState::Idle},  // the CPU's player
  };
  for (const Case& c : cases) {
    MatchState m = FirstMatchState();
    m.mode = c.mode;
    m.ball.x = 100.0f;                         // far from player 2: the CPU stands at home
    m.ball.state = static_cast<BallState>(9);  // a ball that does nothing
    TickInput input = QuietInput();
    input.pads[0] = c.pad0;
    input.pads[1] = c.pad1;
    TickEvents events{};
    Step(m, input, events);
    // The pad values are widened to int because a stream prints a uint8_t as a character.
    EXPECT_EQ(m.player1.state, c.p1) << static_cast<int>(c.mode) << " " << int{c.pad0} << " " << int{c.pad1};
    EXPECT_EQ(m.player2.state, c.p2) << static_cast<int>(c.mode) << " " << int{c.pad0} << " " << int{c.pad1};
  }
}

}  // namespace
