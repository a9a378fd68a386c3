// One 10 ms tick of a match as a function of its state and its input.
#pragma once
#include <cstdint>

#include "court/input.h"
#include "court/match_state.h"
#include "court/tick_events.h"

// What a desktop pad adds to its player's slots (bits of TickInput::pads).
namespace PadMove {
constexpr uint8_t Left = 1;
constexpr uint8_t Right = 2;
constexpr uint8_t Jump = 4;
}  // namespace PadMove

// Everything a tick reads, gathered before it.
struct TickInput {
  // Bit n: button n of joystick 0 held (the buttons of a trace script).
  uint32_t buttons;
  // Pad 0 adds to player 1 always, pad 1 to player 2 in TwoPlayer (PadMove bits).
  uint8_t pads[2];
  // The mode button was released since the last tick.
  uint8_t switchRequested;
  // Should this tick start a new match: how many of its four objects the game could
  // make (their pictures loaded), in NewMatch's order. 4 wherever nothing is drawn.
  uint8_t objectsMade;
};

// Nothing held, no switch, every object of a new match made.
constexpr TickInput QuietInput() { return TickInput{0, {0, 0}, 0, 4}; }

// The InputFrame of a tick: held buttons by mode, pads added, and in VsCpu
// player 2's slots from the CPU opponent.
void ReadControls(const MatchState& match, const TickInput& input, InputFrame& frame);
// Player 2's three slots from the ball's position and player 2's x; no memory.
void CpuOpponent(float bx, float by, int px, InputFrame& frame);

// One tick: controls, player 1, player 2, the ball, then a pending mode switch.
// `events` is emptied first and then lists what the tick did, in order. Reads
// nothing but its arguments, writes nothing but `match` and `events`.
void Step(MatchState& match, const TickInput& input, TickEvents& events);
