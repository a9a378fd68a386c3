// The court on its own: a fresh match as a value, and the events its ticks report.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "court/match_state.h"
#include "court/tick_events.h"

// A fresh match for each test, and room for the events of the calls it makes.
class CourtTest : public ::testing::Test {
 protected:
  // The kinds of the events reported since the last Clear, in order.
  std::vector<TickEventKind> Kinds() const;

  MatchState match = FirstMatchState();
  TickEvents events{};
};
