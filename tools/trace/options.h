// The trace tool's command line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Shot {
  int64_t tick;
  std::string path;
};

struct TraceOptions {
  std::string directory;  // empty: stay where we are
  int64_t ticks = 1000;
  bool twoPlayer = false;
  std::string script;  // empty: nothing held, no events; "-": standard input
  std::string replay;  // a replay file: two players, its ticks, its buttons
  int64_t ticksPerPass = 1;
  std::vector<Shot> shots;
  bool hash = false;  // each line ends with the state's hash
};

extern const char* const TraceUsage;

// False on any unknown option, missing or malformed value.
bool ParseOptions(int argc, char** argv, TraceOptions& options);
