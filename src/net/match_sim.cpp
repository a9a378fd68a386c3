// The game's match stepped for online play: both sides' buttons as the two-player buttons.
#include "net/match_sim.h"

#include "court/button_numbers.h"
#include "court/state_codec.h"
#include "net/protocol.h"

// The Button constants are bit numbers, not masks, so hold shifts a 1 to each place. Bits of
// either byte other than left, right and jump are dropped.
uint32_t TwoPlayerButtons(uint8_t buttons1, uint8_t buttons2) {
  uint32_t held = 0;
  auto hold = [&](bool on, int button) {
    if (on) held |= uint32_t{1} << button;
  };
  hold(buttons1 & ButtonLeft, Button::P1Left);
  hold(buttons1 & ButtonRight, Button::P1Right);
  hold(buttons1 & ButtonJump, Button::P1JumpTwoPlayer);
  hold(buttons2 & ButtonLeft, Button::P2Left);
  hold(buttons2 & ButtonRight, Button::P2Right);
  hold(buttons2 & ButtonJump, Button::P2Jump);
  return held;
}

// Only the live match starts afresh: the saved slots stay as they were, so a later Load can still
// bring back a state from before the reset.
void MatchSim::Reset() {
  state_ = FirstMatchState();
  state_.mode = GameMode::TwoPlayer;
  events_.Clear();
  ended_ = false;
}

void MatchSim::Advance(uint8_t buttons1, uint8_t buttons2, bool replaying) {
  TickInput input = QuietInput();
  input.buttons = TwoPlayerButtons(buttons1, buttons2);
  Step(state_, input, events_);
  replaying_ = replaying;
  // Online, a match ends after the tick that reached its end, not after a pass of ticks.
  ended_ = MatchIsOver(state_);
  // The points are copied out before NewMatchState prepares the next match in the same state. A
  // Save or Hash after this tick therefore sees the new match, while MatchEnded still reports the
  // old score.
  if (ended_) {
    points_[0] = static_cast<uint8_t>(state_.scoreboard.points1);
    points_[1] = static_cast<uint8_t>(state_.scoreboard.points2);
    NewMatchState(state_, 4);
  }
}

std::vector<uint8_t> MatchSim::Encode() const {
  std::vector<uint8_t> bytes(EncodedStateSize);
  EncodeState(state_, bytes.data());
  return bytes;
}

bool MatchSim::Decode(const uint8_t* data, size_t size) { return DecodeState(data, size, state_); }

SimView MatchSim::View() const {
  SimView view;
  view.x[0] = static_cast<float>(state_.player1.x);
  view.y[0] = static_cast<float>(state_.player1.y);
  view.x[1] = static_cast<float>(state_.player2.x);
  view.y[1] = static_cast<float>(state_.player2.y);
  view.x[2] = state_.ball.x;
  view.y[2] = state_.ball.y;
  return view;
}

// Answers for the latest Advance only, since each tick sets ended_ again. Without an ended match
// both points come out as 0.
bool MatchSim::MatchEnded(uint8_t& points1, uint8_t& points2) const {
  points1 = ended_ ? points_[0] : 0;
  points2 = ended_ ? points_[1] : 0;
  return ended_;
}

std::unique_ptr<NetSim> MakeMatchSim() { return std::make_unique<MatchSim>(); }
