// What one tick did that the rest of the game hears or shows: points, headers, faults, a mode switch.
#include "court/tick_events.h"

bool operator==(const TickEvent& a, const TickEvent& b) {
  return a.kind == b.kind && a.side == b.side && a.leading == b.leading;
}

bool operator==(const TickEvents& a, const TickEvents& b) {
  if (a.count != b.count) return false;
  for (int i = 0; i < a.count; ++i)
    if (!(a.items[i] == b.items[i])) return false;
  return true;
}
