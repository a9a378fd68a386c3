// The headless client's player: follows the ball as the CPU opponent does, now and then does
// something else for a while, so rallies end and both sides' buttons keep changing.
#include "policy.h"

#include "court/input.h"
#include "court/step.h"
#include "net/protocol.h"

uint8_t BotPolicy::Buttons(const MatchState& match) {
  if (whimTicks_ > 0) {
    --whimTicks_;
    return whim_;
  }
  if (random_() % 25 == 0) {
    whim_ = static_cast<uint8_t>(random_() % 8);
    whimTicks_ = 10 + static_cast<int>(random_() % 50);
    return whim_;
  }
  InputFrame frame{};
  if (side_ == 2) {
    CpuOpponent(match.ball.x, match.ball.y, match.player2.x, frame);
    return static_cast<uint8_t>((frame.slot[3] ? ButtonLeft : 0) | (frame.slot[4] ? ButtonRight : 0) |
                                (frame.slot[5] ? ButtonJump : 0));
  }
  // Player 1 sees the court in a mirror: left and right change places around the net.
  CpuOpponent(640.0f - match.ball.x, match.ball.y, 640 - match.player1.x, frame);
  return static_cast<uint8_t>((frame.slot[3] ? ButtonRight : 0) | (frame.slot[4] ? ButtonLeft : 0) |
                              (frame.slot[5] ? ButtonJump : 0));
}
