// The court on its own: a fresh match as a value, and the events its ticks report.
#include "court_fixture.h"

std::vector<TickEventKind> CourtTest::Kinds() const {
  std::vector<TickEventKind> kinds;
  for (const TickEvent& e : events) kinds.push_back(e.kind);
  return kinds;
}
