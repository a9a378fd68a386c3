// The replay viewer's work on a 30-minute room, against floors of the same run: a seek to any
// tick against stepping one tick, opening (stepping and indexing it all) against reading its
// bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "replay/replay_file.h"
#include "replay/replay_viewer.h"
#include "replay/replay_walk.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t ThirtyMinutes = 30u * 60u * 100u;
constexpr int Seeks = 1000;

// Made-up play as parvona-replaygen makes it: side 1 busy, side 2 mostly still.
const std::vector<uint8_t>& RoomBytes() {
  static const std::vector<uint8_t> bytes = [] {
    std::mt19937_64 random(1);
    ReplayRecorder recorder;
    uint8_t held[2] = {0, 0};
    uint32_t until[2] = {0, 0};
    for (uint32_t t = 1; t <= ThirtyMinutes; ++t) {
      for (int side = 0; side < 2; ++side) {
        if (t >= until[side]) {
          held[side] = side == 0 || random() % 4 == 0 ? static_cast<uint8_t>(random() % 8) : 0;
          until[side] = t + 5 + static_cast<uint32_t>(random() % 60);
        }
      }
      recorder.Add(held[0], held[1]);
    }
    return WriteReplay(recorder.Finish(1797552000));
  }();
  return bytes;
}

ReplayFile RoomFile() {
  ReplayFile file;
  if (ReadReplay(RoomBytes().data(), RoomBytes().size(), file) != ReplayError::None) std::abort();
  return file;
}

ReplayViewer& OpenedViewer() {
  static ReplayViewer viewer;
  static const bool opened = viewer.Open(RoomFile()) == ReplayOpenError::None;
  if (!opened) std::abort();
  return viewer;
}

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
  return values[at];
}

// 1,000 seeks to ticks drawn with a fixed seed, each timed alone. The floor is stepping on from
// there (FrameForward), timed after each seek so that a busy machine slows both alike, a
// hundred ticks at a time: one tick alone is near the clock's own cost.
constexpr int FloorTicks = 100;

void BM_Seek(benchmark::State& state) {
  ReplayViewer& viewer = OpenedViewer();
  std::mt19937 random(42);
  std::uniform_int_distribution<uint32_t> anyTick(0, viewer.Ticks() - FloorTicks - 1);
  std::vector<double> seeks, steps;
  for (auto _ : state) {
    seeks.clear();
    steps.clear();
    for (int i = 0; i < Seeks; ++i) {
      const uint32_t tick = anyTick(random);
      const auto t0 = Clock::now();
      viewer.Seek(tick);
      const auto t1 = Clock::now();
      for (int k = 0; k < FloorTicks; ++k) viewer.Command(ViewerCommand::FrameForward);
      const auto t2 = Clock::now();
      benchmark::DoNotOptimize(viewer.State());
      seeks.push_back(Micros(t1 - t0));
      steps.push_back(Micros(t2 - t1) / FloorTicks);
    }
  }
  state.counters["seek_p50_us"] = Percentile(seeks, 0.50);
  state.counters["seek_p99_us"] = Percentile(seeks, 0.99);
  state.counters["seek_max_us"] = Percentile(seeks, 1.0);
  state.counters["tick_p50_us"] = Percentile(steps, 0.50);
}

// Opening: reading is done off the clock, then every tick stepped and a copy kept each second.
void BM_Open(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    ReplayFile file = RoomFile();
    ReplayViewer viewer;
    state.ResumeTiming();
    if (viewer.Open(std::move(file)) != ReplayOpenError::None) state.SkipWithError("the room did not open");
    benchmark::DoNotOptimize(viewer.Tick());
  }
  state.counters["bytes"] = static_cast<double>(RoomBytes().size());
}

void Floor_ReadReplay(benchmark::State& state) {
  for (auto _ : state) {
    ReplayFile file;
    if (ReadReplay(RoomBytes().data(), RoomBytes().size(), file) != ReplayError::None) state.SkipWithError("unread");
    benchmark::DoNotOptimize(file.buttons1.data());
  }
}

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.benchmark_name();
      figures[name] = run.GetAdjustedRealTime();
      figures[name + ":cpu"] = run.GetAdjustedCPUTime();
      for (const auto& c : run.counters) figures[name + ":" + c.first] = c.second.value;
    }
  }
  double operator()(const std::string& name) const {
    auto it = figures.find(name);
    return it == figures.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> figures;
};

void Row(const char* what, double value, const char* unit, double floor, const char* floorName, const char* goal) {
  std::printf("| %-30s | %10.3f %-2s | %-30s %10.3f | %9.1fx | %-14s |\n", what, value, unit, floorName, floor,
              floor > 0 ? value / floor : 0.0, goal);
}

}  // namespace

BENCHMARK(BM_Seek)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);
BENCHMARK(Floor_ReadReplay)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::printf("a 30-minute room: %u ticks, %zu bytes, %zu marks\n", OpenedViewer().Ticks(), RoomBytes().size(),
              OpenedViewer().Marks().size());
  SummaryReporter r;
  benchmark::RunSpecifiedBenchmarks(&r);
  std::printf("\n| %-30s | %13s | %-41s | %10s | %-14s |\n", "figure", "value", "floor (same run)", "ratio", "goal");
  std::printf("|%s|%s|%s|%s|%s|\n", std::string(32, '-').c_str(), std::string(15, '-').c_str(),
              std::string(43, '-').c_str(), std::string(12, '-').c_str(), std::string(16, '-').c_str());
  const char* seek = "BM_Seek/iterations:1";
  Row("seek to a random tick, p50", r(std::string(seek) + ":seek_p50_us"), "us", r(std::string(seek) + ":tick_p50_us"),
      "stepping one tick, p50, us", "");
  Row("seek to a random tick, p99", r(std::string(seek) + ":seek_p99_us"), "us", r(std::string(seek) + ":tick_p50_us"),
      "stepping one tick, p50, us", "p99 <= 16 ms");
  Row("seek to a random tick, max", r(std::string(seek) + ":seek_max_us"), "us", r(std::string(seek) + ":tick_p50_us"),
      "stepping one tick, p50, us", "");
  Row("open (step + index 30 min)", r("BM_Open"), "ms", r("Floor_ReadReplay"), "ReadReplay of its bytes, ms", "");
  // On a busy machine the wall clock counts other programs' turns too; the CPU time does not.
  Row("open, CPU time", r("BM_Open:cpu"), "ms", r("Floor_ReadReplay:cpu"), "ReadReplay of its bytes, CPU, ms", "");
  Row("open, per tick", r("BM_Open") * 1000.0 / ThirtyMinutes, "us", r(std::string(seek) + ":tick_p50_us"),
      "stepping one tick, p50, us", "");
  const bool met = r(std::string(seek) + ":seek_p99_us") <= 16000.0;
  std::printf("\nseek p99 %.3f ms: %s the 16 ms goal\n", r(std::string(seek) + ":seek_p99_us") / 1000.0,
              met ? "within" : "OVER");
  benchmark::Shutdown();
  return 0;
}
