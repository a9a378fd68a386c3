// The game's work measured against floors of the same work, in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "alloc_count.h"
#include "app/buttons.h"
#include "app/context.h"
#include "app/controls.h"
#include "app/events.h"
#include "app/frame.h"
#include "app/mainloop.h"
#include "app/match.h"
#include "app/startup.h"
#include "assets/data_files.h"
#include "court/ball.h"
#include "court/geometry.h"
#include "court/match_state.h"
#include "court/player.h"
#include "court/step.h"
#include "present/bitmap.h"
#include "present/draw.h"
#include "present/sound.h"
#include "support/child_process.h"

namespace {

GameContext ctx;
uint8_t held[ButtonCount] = {};

// Player 1 chases the ball on its side and jumps at it, so rallies go on.
void SteerPlayer1() {
  const Ball& b = ctx.match.ball;
  const float px = static_cast<float>(ctx.match.player1.x);
  held[Button::P1Left] = held[Button::P1Right] = held[Button::P1JumpVsCpu] = 0;
  if (b.x < NetAxisF) {
    if (px > b.x - 10.0f)
      held[Button::P1Left] = 1;
    else if (px < b.x - 25.0f)
      held[Button::P1Right] = 1;
    held[Button::P1JumpVsCpu] = b.y > 260.0f && b.y < 300.0f;
  }
}

void Tick() {
  SteerPlayer1();
  RunTick(ctx);
}

// The game's own pass, with player 1 steered before every tick and a set
// number of ticks due instead of the clock's.
class BenchDriver : public PassDriver {
 public:
  explicit BenchDriver(int ticks) : ticks_(ticks) {}
  int TicksDue() override {
    SteerPlayer1();
    return ticks_;
  }
  void TickDone(const GameContext&) override { SteerPlayer1(); }

 private:
  int ticks_;
};

// Keeps the benchmark in a running rally: a finished match is replaced off the clock.
void KeepMatchGoing(benchmark::State& state) {
  if (!MatchIsOver(ctx.match)) return;
  state.PauseTiming();
  EndMatchIfOver(ctx);
  state.ResumeTiming();
}

void WarmUpToRally() {
  for (int i = 0; i < 2000 && ctx.match.ball.state != BallState::InPlay; ++i) Tick();
}

void BM_RunTick(benchmark::State& state) {
  WarmUpToRally();
  for (auto _ : state) {
    Tick();
    KeepMatchGoing(state);
  }
}

// Floor of a tick: the ball's flight step alone, on a copy of a ball in flight.
void Floor_MoveBall(benchmark::State& state) {
  Ball ball = ctx.match.ball;
  int32_t touches = 0;
  ball.state = BallState::InPlay;
  ball.x = 200.0f;
  ball.y = 100.0f;
  ball.vx = 3.0f;
  ball.vy = 2.0f;
  for (auto _ : state) {
    if (MoveBall(ball, touches)) ball.vy = 4.0f;
    benchmark::DoNotOptimize(ball);
  }
}

constexpr int StallTicks = 360000;  // one hour of 10 ms ticks

void BM_CatchUpOneHour(benchmark::State& state) {
  BenchDriver stall(StallTicks);
  for (auto _ : state) {
    state.PauseTiming();
    NewMatch(ctx);
    state.ResumeTiming();
    RunPass(ctx, stall);
  }
}

// DrawFrame and its SDL floor, interleaved call by call so that a busy
// machine slows both alike.
void BM_DrawFrameAndBlit(benchmark::State& state) {
  WarmUpToRally();
  using Clock = std::chrono::steady_clock;
  Clock::duration frame{}, blit{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    DrawFrame(ctx);
    const auto t1 = Clock::now();
    SDL_BlitSurface(ctx.background, nullptr, ctx.screen, nullptr);
    const auto t2 = Clock::now();
    frame += t1 - t0;
    blit += t2 - t1;
  }
  const auto us = [&](Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(state.iterations());
  };
  state.counters["frame_us"] = us(frame);
  state.counters["blit_us"] = us(blit);
}

void BM_DrawFrame(benchmark::State& state) {
  WarmUpToRally();
  for (auto _ : state) DrawFrame(ctx);
}

// The SDL floor timed in a loop of its own: the screen's lines never in cache.
void Floor_BackgroundBlit(benchmark::State& state) {
  for (auto _ : state) SDL_BlitSurface(ctx.background, nullptr, ctx.screen, nullptr);
}

// The memory floor: moving one 640x480 16-bit picture.
void Floor_Memcpy(benchmark::State& state) {
  std::vector<char> from(640 * 480 * 2, 1), to(640 * 480 * 2);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

void BM_LoadAssets(benchmark::State& state) {
  for (auto _ : state) {
    for (int f = 0; f < BitmapFileCount; ++f) SDL_FreeSurface(LoadBitmap(DataFileAt(f).path, 1));
    SoundShutdown();
    SoundStart();
  }
}

// Floor of loading: reading the same files' bytes.
void ReadDataBytes(const char* path) {
  {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    benchmark::DoNotOptimize(bytes.data());
  }
}

void Floor_ReadAssets(benchmark::State& state) {
  for (auto _ : state) {
    for (int f = 0; f < DataFileCount; ++f) ReadDataBytes(DataFileAt(f).path);
  }
}

void BM_NewMatch(benchmark::State& state) {
  for (auto _ : state) NewMatch(ctx);
}

void Floor_ReadMatchFiles(benchmark::State& state) {
  for (auto _ : state)
    for (const SpriteStrip& s : SpriteStrips) ReadDataBytes(s.path);
}

// Rollback's two halves. Saving and restoring a match is copying its value twice, each time
// reading bytes just written; the floor is one memcpy of the same bytes in the same way
// (each copy reads what the one before wrote). Batches of both are interleaved, so that a
// busy machine slows both alike.
constexpr int CopyBatch = 1000;

void BM_SaveRestore(benchmark::State& state) {
  WarmUpToRally();
  alignas(64) MatchState live = ctx.match;
  alignas(64) MatchState saved;
  alignas(64) unsigned char a[sizeof(MatchState)] = {1};
  alignas(64) unsigned char b[sizeof(MatchState)];
  unsigned char* from = a;
  unsigned char* to = b;
  using Clock = std::chrono::steady_clock;
  Clock::duration copies{}, floor{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < CopyBatch; ++i) {
      saved = live;
      benchmark::DoNotOptimize(&saved);
      benchmark::ClobberMemory();
      live = saved;
      benchmark::DoNotOptimize(&live);
      benchmark::ClobberMemory();
    }
    const auto t1 = Clock::now();
    for (int i = 0; i < CopyBatch; ++i) {
      std::memcpy(to, from, sizeof(MatchState));
      benchmark::DoNotOptimize(to);
      benchmark::ClobberMemory();
      std::swap(from, to);
    }
    const auto t2 = Clock::now();
    copies += t1 - t0;
    floor += t2 - t1;
  }
  const auto ns = [&](Clock::duration d) {
    return std::chrono::duration<double, std::nano>(d).count() / static_cast<double>(state.iterations() * CopyBatch);
  };
  state.counters["save_restore_ns"] = ns(copies);
  state.counters["memcpy_ns"] = ns(floor);
}

// A 30-tick rollback (restore a saved rally, step its 30 ticks again) against the same 30
// ticks stepped straight on from a copy made off the clock: the difference is the restore.
// The two alternate in order and are timed call by call, so that a busy machine slows both
// alike. Both replay the inputs that steered player 1 when the ticks were first played.
constexpr int RollbackTicks = 30;

void BM_Rollback30(benchmark::State& state) {
  WarmUpToRally();
  const MatchState saved = ctx.match;
  TickInput inputs[RollbackTicks];
  TickEvents events;
  MatchState probe = saved;
  for (TickInput& input : inputs) {
    ctx.match = probe;
    SteerPlayer1();
    GatherTickInput(ctx, input);
    Step(probe, input, events);
  }
  ctx.match = saved;
  using Clock = std::chrono::steady_clock;
  Clock::duration rollback{}, straight{};
  long allocations = 0;
  bool rollbackFirst = true;
  MatchState match, straightOn;
  for (auto _ : state) {
    for (int half = 0; half < 2; ++half) {
      if ((half == 0) == rollbackFirst) {
        const long before = AllocationCount();
        const auto t0 = Clock::now();
        match = saved;
        for (const TickInput& input : inputs) Step(match, input, events);
        rollback += Clock::now() - t0;
        allocations += AllocationCount() - before;
        benchmark::DoNotOptimize(&match);
      } else {
        straightOn = saved;
        benchmark::ClobberMemory();
        const auto t0 = Clock::now();
        for (const TickInput& input : inputs) Step(straightOn, input, events);
        straight += Clock::now() - t0;
        benchmark::DoNotOptimize(&straightOn);
      }
    }
    rollbackFirst = !rollbackFirst;
  }
  const auto ns = [&](Clock::duration d) {
    return std::chrono::duration<double, std::nano>(d).count() / static_cast<double>(state.iterations());
  };
  state.counters["rollback_ns"] = ns(rollback);
  state.counters["straight_ns"] = ns(straight);
  state.counters["allocations"] = static_cast<double>(allocations);
}

// Passes as the main loop runs them, with an effect played, counting every
// malloc, calloc and realloc of the process (SDL's included). Rally passes
// (ball in play or waiting) and fade passes (Dead, ServeIn) are counted
// apart; replacing a finished match is left out.
void BM_AllocationsPerPass(benchmark::State& state) {
  WarmUpToRally();
  BenchDriver onePass(1);
  for (int i = 0; i < 100; ++i) RunPass(ctx, onePass);  // first blits may build SDL's blit maps
  long rallyPasses = 0, rallyAllocs = 0, fadePasses = 0, fadeAllocs = 0;
  for (auto _ : state) {
    const BallState ballState = ctx.match.ball.state;
    const bool fading = ballState == BallState::Dead || ballState == BallState::ServeIn;
    const SDL_Surface* digits = ctx.sprites.digits;
    const long before = AllocationCount();
    RunPass(ctx, onePass);
    PlaySound(SoundId::HeaderHit);
    const long made = AllocationCount() - before;
    if (ctx.sprites.digits != digits) continue;  // a new match: its loading is measured apart
    (fading ? fadeAllocs : rallyAllocs) += made;
    ++(fading ? fadePasses : rallyPasses);
  }
  state.counters["rally_allocs_per_pass"] =
      rallyPasses ? static_cast<double>(rallyAllocs) / static_cast<double>(rallyPasses) : 0;
  state.counters["fade_allocs_per_pass"] =
      fadePasses ? static_cast<double>(fadeAllocs) / static_cast<double>(fadePasses) : 0;
  state.counters["rally_passes"] = static_cast<double>(rallyPasses);
}

// Peak resident memory of a child process, in KiB; -1 when it failed.
long PeakRss(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  const RunResult r = RunProgram(argv, PARVONA_SOURCE_DIR, env);
  return r.status == 0 ? r.peakRssKib : -1;
}

void BM_PeakRssTrace(benchmark::State& state) {
  long kib = 0;
  for (auto _ : state) kib = PeakRss({PARVONA_TRACE_BINARY, "--ticks", "100000"}, {"SDL_VIDEODRIVER=dummy"});
  state.counters["peak_rss_kib"] = static_cast<double>(kib);
}

void Floor_PeakRssBareSdl(benchmark::State& state) {
  long kib = 0;
  for (auto _ : state) kib = PeakRss({PARVONA_FLOOR_BINARY, "100"}, {"SDL_VIDEODRIVER=dummy"});
  state.counters["peak_rss_kib"] = static_cast<double>(kib);
}

// Keeps every run's figure for the closing table.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.benchmark_name();
      figures[name] = run.GetAdjustedRealTime();  // in the benchmark's time unit
      for (const auto& c : run.counters) counters[name + ":" + c.first] = c.second.value;
    }
  }
  std::map<std::string, double> figures;
  std::map<std::string, double> counters;
};

void Row(const char* what, double value, const char* unit, double floor, const char* floorName, const char* goal) {
  const double ratio = floor > 0 ? value / floor : 0;
  std::printf("| %-34s | %10.3f %-4s | %-24s %10.3f | %7.2fx | %-18s |\n", what, value, unit, floorName, floor, ratio,
              goal);
}

void PrintSummary(const SummaryReporter& r) {
  auto f = [&](const char* name) {
    auto it = r.figures.find(name);
    return it == r.figures.end() ? 0.0 : it->second;
  };
  auto c = [&](const char* name) {
    auto it = r.counters.find(name);
    return it == r.counters.end() ? 0.0 : it->second;
  };
  std::printf("\n| %-34s | %15s | %-35s | %8s | %-18s |\n", "figure", "value", "floor (same run)", "ratio", "goal");
  std::printf("|%s|%s|%s|%s|%s|\n", std::string(36, '-').c_str(), std::string(17, '-').c_str(),
              std::string(37, '-').c_str(), std::string(10, '-').c_str(), std::string(20, '-').c_str());
  Row("RunTick in a rally", f("BM_RunTick"), "ns", f("Floor_MoveBall"), "ball flight step, ns", "");
  const double stallMs = f("BM_CatchUpOneHour/iterations:3");
  Row("catch-up pass after 1 h stall", stallMs, "ms", f("BM_RunTick") * StallTicks / 1e6, "360000 x RunTick, ms",
      "< 100 ms");
  Row("DrawFrame (interleaved)", c("BM_DrawFrameAndBlit:frame_us"), "us", c("BM_DrawFrameAndBlit:blit_us"),
      "full-screen blit, us", "<= 1.3x");
  Row("DrawFrame (separate loops)", f("BM_DrawFrame"), "us", f("Floor_BackgroundBlit"), "full-screen blit, us",
      "<= 1.3x");
  Row("DrawFrame vs memory", f("BM_DrawFrame"), "us", f("Floor_Memcpy"), "614400-byte memcpy, us", "");
  Row("load 6 bitmaps + 6 sounds", f("BM_LoadAssets"), "ms", f("Floor_ReadAssets"), "reading the files, ms", "");
  Row("NewMatch (4 bitmaps)", f("BM_NewMatch"), "ms", f("Floor_ReadMatchFiles"), "reading the files, ms", "");
  Row("save + restore a match", c("BM_SaveRestore:save_restore_ns"), "ns", c("BM_SaveRestore:memcpy_ns"),
      "memcpy of the state, ns", "<= 2x");
  Row("rollback: restore + 30 steps", c("BM_Rollback30:rollback_ns"), "ns", c("BM_Rollback30:straight_ns"),
      "30 straight steps, ns", "<= 1.2x");
  Row("heap allocations in all rollbacks", c("BM_Rollback30:allocations"), "", 0, "none", "0");
  Row("heap allocations per rally pass", c("BM_AllocationsPerPass:rally_allocs_per_pass"), "", 0, "none", "0");
  Row("heap allocations per fade pass", c("BM_AllocationsPerPass:fade_allocs_per_pass"), "", 0, "none", "");
  Row("peak RSS, 100000 ticks headless", c("BM_PeakRssTrace/iterations:1:peak_rss_kib") / 1024, "MiB",
      c("Floor_PeakRssBareSdl/iterations:1:peak_rss_kib") / 1024, "bare SDL window, MiB", "");
}

}  // namespace

BENCHMARK(BM_RunTick)->Unit(benchmark::kNanosecond);
BENCHMARK(Floor_MoveBall)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_CatchUpOneHour)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DrawFrameAndBlit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(Floor_BackgroundBlit)->Unit(benchmark::kMicrosecond);
BENCHMARK(Floor_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadAssets)->Unit(benchmark::kMillisecond);
BENCHMARK(Floor_ReadAssets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(Floor_ReadMatchFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRestore)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Rollback30)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_AllocationsPerPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeakRssTrace)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Floor_PeakRssBareSdl)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  if (chdir(PARVONA_SOURCE_DIR) != 0) return 1;
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (StartUp(ctx) != 0) {
    std::fprintf(stderr, "parvona-bench: could not start the game headless (is data/ complete?)\n");
    return 1;
  }
  UseScriptedButtons(held);

  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter);
  benchmark::Shutdown();
  return 0;
}
