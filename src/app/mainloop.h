// One pass of the main loop: events, the due ticks, one picture, the match-over check.
#pragma once
#include "app/flow.h"

struct GameContext;

// Where a pass gets its events and its time, and what watches it. The game's
// own driver reads SDL's queue and the FramePacer; the trace tool replays a
// script; a browser's frame callback asks without sleeping.
class PassDriver {
 public:
  virtual ~PassDriver() = default;
  // The events at the head of the pass.
  virtual Flow Events();
  // Ticks to run now, sleeping first when the loop is ahead. 0 means it is not
  // yet time for a tick: the pass then runs and draws nothing.
  virtual int TicksDue();
  virtual void TickDone(const GameContext&) {}
  virtual bool DrawsFrame() { return true; }
  // After the picture, before a finished match is replaced; Quit ends the loop.
  virtual Flow FrameDone(const GameContext&) { return Flow::GoOn; }
};

Flow RunPass(GameContext& ctx, PassDriver& driver);
