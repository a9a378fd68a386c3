// The trace tool's command line.
#include "options.h"

#include "script.h"

// Fills a TraceOptions from the command line, reading options as name and value pairs except for
// --hash, which stands alone. A repeated option replaces the earlier value, while shots add up.
// Failure is a plain false with the options perhaps half filled; the caller prints the usage text.
const char* const TraceUsage =
    "usage: parvona-trace [-C DIR] [--ticks N] [--mode vscpu|twoplayer] [--script FILE|-]\n"
    "                     [--ticks-per-pass K] [--shot TICK:PATH.bmp]... [--hash]\n"
    "       parvona-trace [-C DIR] --replay FILE [--ticks-per-pass K] [--shot TICK:PATH.bmp]... [--hash]\n"
    "         steps a replay file's buttons in two-player mode to its last tick, and ends with\n"
    "         status 1 when that does not reach the file's final hash\n"
    "       parvona-trace --version\n";

namespace {

// ScriptDriver adds ticksPerPass to a done count that is below ticks while passes run, so the sum
// is at most 2^62 - 1 + 2^62 = 2^63 - 1, which still fits int64_t.
constexpr int64_t MaxCount = INT64_C(1) << 62;

bool ParseShot(const std::string& text, Shot& shot) {
  // The first colon splits, so a path may hold more of them: 12:a:b.bmp is tick 12 and path
  // a:b.bmp.
  const size_t colon = text.find(':');
  if (colon == std::string::npos || colon + 1 == text.size()) return false;
  shot.path = text.substr(colon + 1);
  return ParseNumber(text.substr(0, colon), 1, MaxCount, shot.tick);
}

}  // namespace

bool ParseOptions(int argc, char** argv, TraceOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--hash") {
      options.hash = true;
      continue;
    }
    if (i + 1 >= argc) return false;  // every other option takes a value
    // Taken as it stands, even when it looks like an option itself.
    const std::string value = argv[++i];
    if (option == "-C") {
      options.directory = value;
    } else if (option == "--ticks") {
      if (!ParseNumber(value, 0, MaxCount, options.ticks)) return false;
    } else if (option == "--mode") {
      if (value != "vscpu" && value != "twoplayer") return false;
      options.twoPlayer = value == "twoplayer";
    } else if (option == "--script") {
      if (value.empty()) return false;
      options.script = value;
    } else if (option == "--replay") {
      if (value.empty()) return false;
      options.replay = value;
    } else if (option == "--ticks-per-pass") {
      if (!ParseNumber(value, 1, MaxCount, options.ticksPerPass)) return false;
    } else if (option == "--shot") {
      Shot shot;
      if (!ParseShot(value, shot)) return false;
      options.shots.push_back(shot);
    } else {
      return false;
    }
  }
  // A replay says its mode, its ticks and its buttons itself.
  return options.replay.empty() || options.script.empty();
}
