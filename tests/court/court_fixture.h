// The court on its own: stand-in sprites, and the points and sounds it reports.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "court/court_seam.h"

// Connects the court to itself for the length of a test: sprites are tokens
// that need no picture, points are counted here, sounds are listed here.
class CourtRecorder {
 public:
  CourtRecorder();
  ~CourtRecorder();
  CourtRecorder(const CourtRecorder&) = delete;
  CourtRecorder& operator=(const CourtRecorder&) = delete;

  // The handle the court hands back when it awards a point.
  Scoreboard* board() { return reinterpret_cast<Scoreboard*>(this); }

  int32_t points1 = 0;
  int32_t points2 = 0;
  std::vector<CourtSound> sounds;
  int spritesLoaded = 0;
  int spritesFreed = 0;

 private:
  CourtSeam previous_;
};

// A fresh court for each test: the recorder above and a zero touch counter.
class CourtTest : public ::testing::Test {
 protected:
  void SetUp() override;
  CourtRecorder court;
};
