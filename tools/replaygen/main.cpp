// parvona-replaygen: a replay file of made-up play, as long as asked, for the viewer's tests and
// benchmarks (a 30-minute room without playing one). Each side holds its buttons for a while,
// then others; side 2 stands still more often, so points come and matches end.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "replay/replay_walk.h"

namespace {

// Turns a length and a seed into a replay file: main checks the arguments, draws button bits for
// both sides from one seeded generator, gives them to a ReplayRecorder tick by tick, and writes
// the encoded result in one go. Bad arguments end with status 2, a failed write with 1.
const char* const Usage =
    "usage: parvona-replaygen [--minutes N] [--seed S] OUT.pvr\n"
    "  Writes a replay of N minutes (default 1, at most 1440) of made-up two-player play.\n";

bool Number(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  // strtol reports overflow through errno and does not clear it on success, so an old value would
  // reject a good number.
  errno = 0;
  value = std::strtol(text, &end, 10);
  return *text != '\0' && *end == '\0' && errno == 0 && value >= low && value <= high;
}

}  // namespace

int main(int argc, char** argv) {
  long minutes = 1, seed = 1;
  const char* out = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(Usage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--minutes") == 0 && i + 1 < argc) {
      if (!Number(argv[++i], 0, 1440, minutes)) {
        std::fprintf(stderr, "parvona-replaygen: --minutes wants a whole number from 0 to 1440, not '%s'\n", argv[i]);
        return 2;
      }
    } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      if (!Number(argv[++i], 0, 2147483647L, seed)) {
        std::fprintf(stderr, "parvona-replaygen: --seed wants a whole number, not '%s'\n", argv[i]);
        return 2;
      }
    } else if (!out && argv[i][0] != '-') {
      out = argv[i];
    } else {
      std::fprintf(stderr, "parvona-replaygen: unexpected argument: %s\n%s", argv[i], Usage);
      return 2;
    }
  }
  if (!out) {
    std::fputs(Usage, stderr);
    return 2;
  }
  std::mt19937_64 random(static_cast<uint64_t>(seed));
  ReplayRecorder recorder;
  uint8_t held[2] = {0, 0};
  uint32_t until[2] = {0, 0};
  // 100 ticks a second; the longest run, 1440 minutes, is 8640000 ticks. With 0 minutes the loop
  // adds nothing.
  const uint32_t ticks = static_cast<uint32_t>(minutes) * 6000u;
  for (uint32_t t = 1; t <= ticks; ++t) {
    for (int side = 0; side < 2; ++side) {
      if (t >= until[side]) {
        // Side 0 skips the first draw, while side 1 gets new buttons one time in four and
        // otherwise none. Adding or reordering draws changes the play that a given seed makes.
        held[side] = side == 0 || random() % 4 == 0 ? static_cast<uint8_t>(random() % 8) : 0;
        // Holds last 5 to 64 ticks.
        until[side] = t + 5 + static_cast<uint32_t>(random() % 60);
      }
    }
    recorder.Add(held[0], held[1]);
  }
  const std::vector<uint8_t> bytes = WriteReplay(recorder.Finish(1797552000));  // 2026-12-18T00:00:00Z
  FILE* file = std::fopen(out, "wb");
  // fclose belongs to the test because buffered bytes may fail to reach the disk only then.
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
    std::fprintf(stderr, "parvona-replaygen: cannot write %s: %s\n", out, std::strerror(errno));
    return 1;
  }
  return 0;
}
