// One pass of the main loop: events, the due ticks, one picture, the match-over check.
#include "app/mainloop.h"

#include "app/events.h"
#include "app/frame.h"
#include "app/match.h"
#include "app/pacer.h"

Flow PassDriver::Events() { return PollEvents(); }

int PassDriver::TicksDue() { return ::TicksDue(); }

Flow RunPass(GameContext& ctx, PassDriver& driver) {
  if (driver.Events() == Flow::Quit) return Flow::Quit;
  const int due = driver.TicksDue();
  if (due <= 0) return Flow::GoOn;
  for (int i = 0; i < due; ++i) {
    RunTick(ctx);
    driver.TickDone(ctx);
  }
  if (driver.DrawsFrame()) {
    DrawFrame(ctx);
    if (driver.FrameDone(ctx) == Flow::Quit) return Flow::Quit;
  }
  EndMatchIfOver(ctx);
  return Flow::GoOn;
}
