// A 30-tick rollback (restore a saved match, then 30 Steps along a recorded button timeline)
// against its floor, the same 30 ticks stepped straight from copies made off the clock. The
// same source is built natively and with emscripten, so the two builds' figures compare.
//   parvona-rollback-bench SCRIPT [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "court/match_state.h"
#include "court/step.h"
#include "court/tick_events.h"

namespace {

constexpr int RollbackTicks = 30;
constexpr int RollbackStart = 100;  // a tick in the first rally of the recorded match
constexpr int Batch = 2000;         // rollbacks per timed round

// The script's "TICK hold B..." lines as the held buttons of every tick up to `ticks`.
bool LoadButtons(const char* path, int ticks, std::vector<uint32_t>& held) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "parvona-rollback-bench: cannot read %s\n", path);
    return false;
  }
  held.assign(static_cast<size_t>(ticks), 0);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    long tick = -1;
    std::string verb;
    if (!(words >> tick >> verb) || verb != "hold" || tick < 0) {
      std::fprintf(stderr, "parvona-rollback-bench: %s:%d: only 'TICK hold BUTTON...' lines are read: %s\n", path,
                   number, line.c_str());
      return false;
    }
    uint32_t mask = 0;
    int button = 0;
    while (words >> button) {
      if (button < 0 || button > 31) {
        std::fprintf(stderr, "parvona-rollback-bench: %s:%d: button %d is not 0..31\n", path, number, button);
        return false;
      }
      mask |= 1u << button;
    }
    for (long t = tick; t < ticks; ++t) held[static_cast<size_t>(t)] = mask;
  }
  return true;
}

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

using Clock = std::chrono::steady_clock;

double Nanoseconds(Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Each timed batch is a function of its own: a WebAssembly engine swaps in its optimized
// code for a function only at its next call, so the warm-up rounds get every batch there.
constexpr int WarmUpRounds = 4;

__attribute__((noinline)) double TimeRollbacks(const MatchState& saved, const TickInput* inputs,
                                               const MatchState& expected, MatchState& match, uint32_t& mismatches) {
  TickEvents events;
  const auto t0 = Clock::now();
  for (int r = 0; r < Batch; ++r) {
    match = saved;
    for (int i = 0; i < RollbackTicks; ++i) Step(match, inputs[i], events);
    mismatches += Bits(match.ball.x) != Bits(expected.ball.x);
  }
  return Nanoseconds(Clock::now() - t0) / Batch;
}

// The floor: the same ticks on copies of the saved match made before the clock starts.
__attribute__((noinline)) double TimeStraight(std::vector<MatchState>& copies, const TickInput* inputs,
                                              const MatchState& expected, uint32_t& mismatches) {
  TickEvents events;
  const auto t0 = Clock::now();
  for (MatchState& copy : copies) {
    for (int i = 0; i < RollbackTicks; ++i) Step(copy, inputs[i], events);
    mismatches += Bits(copy.ball.x) != Bits(expected.ball.x);
  }
  return Nanoseconds(Clock::now() - t0) / Batch;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: parvona-rollback-bench SCRIPT [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc == 3 ? std::atoi(argv[2]) : 41;
  if (rounds < 1 || rounds > 100000) {
    std::fprintf(stderr, "parvona-rollback-bench: ROUNDS wants a number from 1 to 100000\n");
    return 2;
  }
  std::vector<uint32_t> held;
  if (!LoadButtons(argv[1], RollbackStart + RollbackTicks, held)) return 2;

  // The saved match at RollbackStart, and the 30 inputs that follow it.
  MatchState saved = FirstMatchState();
  TickEvents events;
  TickInput inputs[RollbackTicks];
  for (int t = 0; t < RollbackStart; ++t) {
    TickInput input = QuietInput();
    input.buttons = held[static_cast<size_t>(t)];
    Step(saved, input, events);
  }
  for (int i = 0; i < RollbackTicks; ++i) {
    inputs[i] = QuietInput();
    inputs[i].buttons = held[static_cast<size_t>(RollbackStart + i)];
  }
  MatchState expected = saved;
  for (const TickInput& input : inputs) Step(expected, input, events);

  std::vector<MatchState> copies(Batch);
  std::vector<double> rollbackNs, straightNs;
  MatchState match = saved;
  uint32_t mismatches = 0;
  for (int round = -WarmUpRounds; round < rounds; ++round) {
    // The two halves alternate in order, so load on the machine slows both alike.
    for (int half = 0; half < 2; ++half) {
      if ((half == 0) == (round % 2 == 0)) {
        const double ns = TimeRollbacks(saved, inputs, expected, match, mismatches);
        if (round >= 0) rollbackNs.push_back(ns);
      } else {
        std::fill(copies.begin(), copies.end(), saved);
        const double ns = TimeStraight(copies, inputs, expected, mismatches);
        if (round >= 0) straightNs.push_back(ns);
      }
    }
  }
  if (mismatches != 0 || !SameState(match, expected)) {
    std::fprintf(stderr, "parvona-rollback-bench: a rollback did not end where the recorded ticks did\n");
    return 1;
  }
  const double rollback = Median(rollbackNs), straight = Median(straightNs);
  // The end state's ball, by its bits: the same on every build of a bit-exact step.
  std::printf("end_ball %08" PRIx32 " %08" PRIx32 "\n", Bits(expected.ball.x), Bits(expected.ball.y));
  std::printf("rollback_ns %.1f\nstraight_ns %.1f\nratio %.3f\nrounds %d\nbatch %d\n", rollback, straight,
              rollback / straight, rounds, Batch);
  return 0;
}
