// Runs the court tests inside the shared SDL environment.
#include <gtest/gtest.h>

#include "court_env.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  StartCourtTestEnvironment();
  return RUN_ALL_TESTS();
}
