// One pass of the main loop: events, the due ticks, one picture, the match-over check.
#include "app/mainloop.h"

#include "app/events.h"
#include "app/match.h"
#include "app/pacer.h"
#include "present/draw.h"

int RunPass(GameContext& ctx) {
  if (!PollEvents()) return 0;
  const int due = TicksDue();
  for (int i = 0; i < due; ++i) RunTick(ctx);
  DrawFrame(ctx);
  EndMatchIfOver(ctx);
  return 1;
}
