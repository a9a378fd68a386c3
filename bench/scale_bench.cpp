// The desktop's larger windows: a frame scaled 2x and 3x against a bare SDL loop that scales
// the same way, interleaved in one run; and the real game's CPU share in a 2x window against
// its 1x one, under one Xvfb, alternating.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/context.h"
#include "app/frame.h"
#include "app/startup.h"
#include "present/video_mode.h"
#include "support/child_process.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

GameContext ctx;

// The window's size key until the display is at `scale` (SDL's dummy video offers every size).
bool ShowAt(int scale) {
  for (int i = 0; i < 3 && CurrentDisplay().scale != scale; ++i) StepWindowScale();
  return CurrentDisplay().scale == scale && SDL_GetVideoSurface()->w == 640 * scale;
}

template <typename Pixel>
Pixel* Row(const SDL_Surface* s, int y) {
  return reinterpret_cast<Pixel*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
}

// The floor's own scaler, the same way as the game's: each court line widened once (through
// SDL's colours of each 16-bit value onto a 32-bit screen), the block's other lines copied.
template <typename Pixel, int S>
void PlainScaleBy(const SDL_Surface* from, SDL_Surface* to, const Uint32* colours) {
  for (int y = 0; y < from->h; ++y) {
    const Uint16* src = Row<Uint16>(from, y);
    Pixel* first = Row<Pixel>(to, y * S);
    for (int x = 0; x < from->w; ++x) {
      Pixel value;
      if constexpr (sizeof(Pixel) == 4)
        value = colours[src[x]];
      else
        value = src[x];
      for (int j = 0; j < S; ++j) first[x * S + j] = value;
    }
    for (int k = 1; k < S; ++k) std::memcpy(Row<Pixel>(to, y * S + k), first, sizeof(Pixel) * from->w * S);
  }
}

template <typename Pixel>
void PlainScale(const SDL_Surface* from, SDL_Surface* to, int s, const std::vector<Uint32>& colours) {
  if (s == 2)
    PlainScaleBy<Pixel, 2>(from, to, colours.data());
  else
    PlainScaleBy<Pixel, 3>(from, to, colours.data());
}

// SDL's own conversion of every 16-bit value onto the screen's format.
std::vector<Uint32> SdlColours(SDL_Surface* court, SDL_Surface* video) {
  std::vector<Uint16> values(65536);
  for (size_t v = 0; v < values.size(); ++v) values[v] = static_cast<Uint16>(v);
  std::vector<Uint32> colours(values.size());
  const SDL_PixelFormat* c = court->format;
  const SDL_PixelFormat* f = video->format;
  SDL_Surface* from = SDL_CreateRGBSurfaceFrom(values.data(), 256, 256, 16, 512, c->Rmask, c->Gmask, c->Bmask, 0);
  SDL_Surface* to = SDL_CreateRGBSurfaceFrom(colours.data(), 256, 256, 32, 1024, f->Rmask, f->Gmask, f->Bmask, 0);
  SDL_BlitSurface(from, nullptr, to, nullptr);
  SDL_FreeSurface(from);
  SDL_FreeSurface(to);
  return colours;
}

// DrawFrame at 2x or 3x on a 16-bit or a 32-bit screen (the court drawn, scaled onto the
// window, flipped) and its floor (the background blitted onto a 640x480 surface, scaled the
// same way, flipped), call by call; and at 1x, where the game's sprites and digits are all
// that the frame has beyond its floor.
void BM_ScaledFrameAndFloor(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  const int depth = static_cast<int>(state.range(1));
  UseDesktopSize(0, 0, depth);
  ShowAt(1);
  if (!ShowAt(scale) || SDL_GetVideoSurface()->format->BitsPerPixel != depth) {
    state.SkipWithError("the display did not take the scale and depth");
    ShowAt(1);
    return;
  }
  SDL_Surface* video = SDL_GetVideoSurface();
  SDL_Surface* court = SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 480, 16, 0xF800, 0x07E0, 0x001F, 0);
  const std::vector<Uint32> colours = depth == 32 ? SdlColours(court, video) : std::vector<Uint32>{};
  Clock::duration frame{}, floor{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    DrawFrame(ctx);
    const auto t1 = Clock::now();
    if (scale == 1) {
      // The 640x480 window: drawn straight into SDL's surface, as the game does.
      SDL_BlitSurface(ctx.background, nullptr, video, nullptr);
    } else {
      SDL_BlitSurface(ctx.background, nullptr, court, nullptr);
      if (depth == 32)
        PlainScale<Uint32>(court, video, scale, colours);
      else
        PlainScale<Uint16>(court, video, scale, colours);
    }
    SDL_Flip(video);
    const auto t2 = Clock::now();
    frame += t1 - t0;
    floor += t2 - t1;
  }
  SDL_FreeSurface(court);
  ShowAt(1);
  const auto us = [&](Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(state.iterations());
  };
  state.counters["frame_us"] = us(frame);
  state.counters["floor_us"] = us(floor);
}

// The real game under a private Xvfb: CPU time of the game and of the X server, in % of one core.
struct Share {
  double game = 0.0;
  double server = 0.0;
};

double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0.0;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  double ticks = 0.0;
  // Fields 14 and 15 of the line (user and system time) are the 12th and 13th after the name.
  for (int i = 1; i <= 13 && fields >> field; ++i)
    if (i >= 12) ticks += std::strtod(field.c_str(), nullptr);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

class Xvfb {
 public:
  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = StartProcess({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24",
                         "-nolisten", "tcp", "-noreset"},
                        "/", EnvironmentWith({}, {}), "", {fds[1]});
    close(fds[1]);
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
      pollfd p = {fds[0], POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char c[16];
      const ssize_t got = read(fds[0], c, sizeof c);
      if (got <= 0) break;
      number.append(c, static_cast<size_t>(got));
    }
    close(fds[0]);
    if (number.find('\n') != std::string::npos) name_ = ":" + number.substr(0, number.find('\n'));
  }
  ~Xvfb() { StopProcess(pid_); }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  const std::string& name() const { return name_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

constexpr int WarmUpMs = 1000;
constexpr int MeasureMs = 3000;

// One run of the game in a window of the given scale (through its settings file).
Share MeasureGame(const Xvfb& x, const fs::path& config, int scale) {
  fs::create_directories(config / "parvona");
  std::ofstream(config / "parvona" / "settings") << "scale=" << scale << "\n";
  const pid_t game = StartProcess({PARVONA_GAME_BINARY}, PARVONA_SOURCE_DIR,
                                  EnvironmentWith({"SDL_VIDEODRIVER"}, {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy",
                                                                        "XDG_CONFIG_HOME=" + config.string()}),
                                  "");
  Share share;
  if (game <= 0) return share;
  std::this_thread::sleep_for(std::chrono::milliseconds(WarmUpMs));
  const double g0 = CpuSeconds(game), s0 = CpuSeconds(x.pid());
  const auto w0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(MeasureMs));
  const double g1 = CpuSeconds(game), s1 = CpuSeconds(x.pid());
  const double wall = std::chrono::duration<double>(Clock::now() - w0).count();
  if (kill(game, 0) == 0) share = {100.0 * (g1 - g0) / wall, 100.0 * (s1 - s0) / wall};
  StopProcess(game);
  return share;
}

void BM_CpuShare2xAnd1x(benchmark::State& state) {
  if (access("/usr/bin/Xvfb", X_OK) != 0) {
    state.SkipWithError("needs Xvfb (apt-get install xvfb)");
    return;
  }
  Xvfb x;
  if (x.name().empty()) {
    state.SkipWithError("Xvfb did not start");
    return;
  }
  std::string pattern = (fs::temp_directory_path() / "parvona-scale-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  Share once, twice;
  int rounds = 0;
  for (auto _ : state) {
    // Alternating, so that a busy machine weighs on both alike.
    const Share a = MeasureGame(x, fs::path(pattern) / "1x", 1);
    const Share b = MeasureGame(x, fs::path(pattern) / "2x", 2);
    once.game += a.game;
    once.server += a.server;
    twice.game += b.game;
    twice.server += b.server;
    ++rounds;
  }
  std::error_code ignored;
  fs::remove_all(pattern, ignored);
  const double n = rounds ? rounds : 1;
  state.counters["game_1x_pct"] = once.game / n;
  state.counters["game_2x_pct"] = twice.game / n;
  state.counters["xvfb_1x_pct"] = once.server / n;
  state.counters["xvfb_2x_pct"] = twice.server / n;
}

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      for (const auto& c : run.counters) counters[run.benchmark_name() + ":" + c.first] = c.second.value;
  }
  std::map<std::string, double> counters;
};

void Row(const char* what, double value, const char* unit, double floor, const char* floorName, const char* goal) {
  const double ratio = floor > 0 ? value / floor : 0;
  std::printf("| %-34s | %10.3f %-4s | %-28s %10.3f | %7.2fx | %-10s |\n", what, value, unit, floorName, floor, ratio,
              goal);
}

void PrintSummary(const SummaryReporter& r) {
  auto c = [&](const char* name) {
    auto it = r.counters.find(name);
    return it == r.counters.end() ? 0.0 : it->second;
  };
  std::printf("\n| %-34s | %15s | %-39s | %8s | %-10s |\n", "figure", "value", "floor (same run)", "ratio", "goal");
  std::printf("|%s|%s|%s|%s|%s|\n", std::string(36, '-').c_str(), std::string(17, '-').c_str(),
              std::string(41, '-').c_str(), std::string(10, '-').c_str(), std::string(12, '-').c_str());
  Row("frame at 1x, for reference", c("BM_ScaledFrameAndFloor/1/16:frame_us"), "us",
      c("BM_ScaledFrameAndFloor/1/16:floor_us"), "blit, flip, us", "");
  for (const char* depth : {"16", "32"})
    for (const char* scale : {"2", "3"}) {
      const std::string name = std::string("BM_ScaledFrameAndFloor/") + scale + "/" + depth;
      const std::string what = std::string("frame at ") + scale + "x, " + depth + "-bit screen";
      const std::string floorName = std::string("blit, ") + scale + "x scale, flip, us";
      Row(what.c_str(), c((name + ":frame_us").c_str()), "us", c((name + ":floor_us").c_str()), floorName.c_str(),
          "<= 1.1x");
    }
  const char* share = "BM_CpuShare2xAnd1x/iterations:2:";
  const auto at = [&](const char* counter) { return c((std::string(share) + counter).c_str()); };
  Row("game CPU, 2x window under Xvfb", at("game_2x_pct"), "%", at("game_1x_pct"), "the same at 1x, %", "");
  Row("game + Xvfb CPU, 2x window", at("game_2x_pct") + at("xvfb_2x_pct"), "%", at("game_1x_pct") + at("xvfb_1x_pct"),
      "the same at 1x, %", "");
}

}  // namespace

BENCHMARK(BM_ScaledFrameAndFloor)->Args({1, 16})->ArgsProduct({{2, 3}, {16, 32}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CpuShare2xAnd1x)->Unit(benchmark::kSecond)->Iterations(2);

int main(int argc, char** argv) {
  if (chdir(PARVONA_SOURCE_DIR) != 0) return 1;
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (StartUp(ctx) != 0) {
    std::fprintf(stderr, "parvona-scale-bench: could not start the game headless (is data/ complete?)\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter);
  benchmark::Shutdown();
  ShutdownGame(ctx);
  SDL_Quit();
  return 0;
}
