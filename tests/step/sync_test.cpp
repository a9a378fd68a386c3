// Rollback in one process: at every tick put the match aside, step ahead, put it back
// and step again. The run must be the straight run exactly, without allocating.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "alloc_count.h"
#include "court/state_codec.h"
#include "timeline.h"

namespace {

// What the straight run gives after each tick.
struct Straight {
  std::vector<MatchState> stepped;  // after Step, as a trace prints it
  std::vector<MatchState> after;    // after the pass's end, a finished match replaced
  std::vector<uint64_t> hashes;     // of `stepped`
  std::vector<TickEvents> events;
  std::vector<uint8_t> matchOver;
};

Straight RunStraight(const Timeline& timeline) {
  Straight run;
  const size_t n = timeline.inputs.size();
  run.stepped.resize(n);
  run.after.resize(n);
  run.hashes.resize(n);
  run.events.resize(n);
  run.matchOver.resize(n);
  MatchState match = timeline.start;
  for (size_t t = 0; t < n; ++t) {
    run.matchOver[t] = Advance(match, timeline, t, run.events[t], run.stepped[t]);
    run.after[t] = match;
    run.hashes[t] = HashState(run.stepped[t]);
  }
  return run;
}

// Differences from the straight run, counted without allocating (no test macro inside).
struct Mismatches {
  long states = 0, hashes = 0, events = 0, matchOver = 0;
  long firstTick = -1;
  void Note(long tick) {
    if (firstTick < 0) firstTick = tick;
  }
};

void Check(const Straight& run, size_t t, const MatchState& match, const MatchState& stepped, const TickEvents& events,
           bool over, Mismatches& bad) {
  const bool state = SameState(stepped, run.stepped[t]) && SameState(match, run.after[t]);
  const bool hash = HashState(stepped) == run.hashes[t];
  const bool same = events == run.events[t];
  const bool ended = over == (run.matchOver[t] != 0);
  bad.states += !state;
  bad.hashes += !hash;
  bad.events += !same;
  bad.matchOver += !ended;
  if (!state || !hash || !same || !ended) bad.Note(static_cast<long>(t));
}

// At every tick: save, step 1 to 30 ticks ahead, restore, step the tick again; every
// tick stepped (ahead or again) must equal the straight run's.
Mismatches RollBackEveryTick(const Timeline& timeline, const Straight& run, long& allocations) {
  Mismatches bad;
  const size_t n = timeline.inputs.size();
  MatchState match = timeline.start;
  MatchState stepped{};
  TickEvents events{};
  const long before = AllocationCount();
  for (size_t t = 0; t < n; ++t) {
    const MatchState saved = match;
    const size_t ahead = 1 + (t * 7 + 3) % 30;
    for (size_t k = t; k < t + ahead && k < n; ++k) {
      const bool over = Advance(match, timeline, k, events, stepped);
      Check(run, k, match, stepped, events, over, bad);
    }
    match = saved;
    const bool over = Advance(match, timeline, t, events, stepped);
    Check(run, t, match, stepped, events, over, bad);
  }
  allocations = AllocationCount() - before;
  return bad;
}

// The stored hashes of a golden script: "TICK HASH" per line, from the game's own ticks.
std::vector<uint64_t> StoredHashes(const std::string& path) {
  std::vector<uint64_t> hashes;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    unsigned long long tick = 0, hash = 0;
    if (std::sscanf(line.c_str(), "%llu %llx", &tick, &hash) == 2) hashes.push_back(hash);
  }
  return hashes;
}

void ExpectRollbackMatchesStraightRun(const Timeline& timeline) {
  ASSERT_GE(AllocationCount(), 0) << "no allocation counter";
  const Straight run = RunStraight(timeline);
  // Every state play reaches is one a peer would accept from the network.
  size_t invalid = 0;
  for (const MatchState& m : run.stepped) invalid += !StateIsValid(m);
  for (const MatchState& m : run.after) invalid += !StateIsValid(m);
  EXPECT_EQ(invalid, 0u) << "states of the run that DecodeState would refuse";
  long allocations = -1;
  const Mismatches bad = RollBackEveryTick(timeline, run, allocations);
  EXPECT_EQ(bad.states, 0) << "first at tick " << bad.firstTick + 1;
  EXPECT_EQ(bad.hashes, 0) << "first at tick " << bad.firstTick + 1;
  EXPECT_EQ(bad.events, 0) << "first at tick " << bad.firstTick + 1;
  EXPECT_EQ(bad.matchOver, 0) << "first at tick " << bad.firstTick + 1;
  EXPECT_EQ(allocations, 0) << "saving, stepping and restoring allocate nothing";
}

class GoldenSync : public ::testing::TestWithParam<const char*> {};

// The step alone plays each golden script exactly as the whole game did (the stored
// hashes come from parvona-trace --hash), and rolls back along it without a difference.
TEST_P(GoldenSync, RollbackAlongAGoldenScriptIsTheStraightRun) {
  const std::string base = std::string(PARVONA_GOLDEN_DIR) + "/" + GetParam();
  const Timeline timeline = ScriptTimeline(base + ".script");
  ASSERT_FALSE(timeline.inputs.empty());
  const std::vector<uint64_t> stored = StoredHashes(base + ".hashes");
  const Straight run = RunStraight(timeline);
  ASSERT_EQ(run.hashes.size(), stored.size()) << "ticks played";
  size_t differing = 0, first = 0;
  for (size_t t = 0; t < stored.size(); ++t)
    if (run.hashes[t] != stored[t] && differing++ == 0) first = t + 1;
  EXPECT_EQ(differing, 0u) << "the step alone differs from the game first at tick " << first;
  ExpectRollbackMatchesStraightRun(timeline);
}

INSTANTIATE_TEST_SUITE_P(Scripts, GoldenSync, ::testing::Values("serve", "rally", "match", "modes"));

struct RandomCase {
  uint32_t seed;
  GameMode mode;
  bool partialMatches;
};

void PrintTo(const RandomCase& c, std::ostream* out) {
  *out << "seed " << c.seed << (c.mode == GameMode::TwoPlayer ? ", TwoPlayer" : ", VsCpu")
       << (c.partialMatches ? ", pictures missing at some switches" : "");
}

class RandomSync : public ::testing::TestWithParam<RandomCase> {};

TEST_P(RandomSync, RollbackAlongRandomPlayIsTheStraightRun) {
  const RandomCase c = GetParam();
  const Timeline timeline = RandomTimeline(c.seed, c.mode, 30000, c.partialMatches);
  // The run must reach what rollback has to get right: points, headers and switches.
  const Straight run = RunStraight(timeline);
  int points = 0, headers = 0, switches = 0;
  for (const TickEvents& events : run.events)
    for (const TickEvent& e : events) {
      points += e.kind == TickEventKind::Point;
      headers += e.kind == TickEventKind::Header;
      switches += e.kind == TickEventKind::ModeSwitch;
    }
  EXPECT_GT(points, 10);
  EXPECT_GT(headers, 10);
  EXPECT_GT(switches, 2);
  ExpectRollbackMatchesStraightRun(timeline);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSync,
                         ::testing::Values(RandomCase{1, GameMode::VsCpu, false},
                                           RandomCase{2, GameMode::TwoPlayer, false},
                                           RandomCase{3, GameMode::VsCpu, true}),
                         [](const ::testing::TestParamInfo<RandomCase>& param) {
                           return "seed" + std::to_string(param.param.seed);
                         });

}  // namespace
