// Plays a trace script through the game's own loop and writes every tick's trace line and every
// drawn frame's pixel hash: built once on Debian's SDL and once on the handheld backend. Given a
// raw picture too (a framebuffer's bytes), it names every frame whose pixels are that picture.
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/buttons.h"
#include "app/context.h"
#include "app/events.h"
#include "app/mainloop.h"
#include "app/startup.h"
#include "byte_hash.h"
#include "trace/script.h"
#include "trace/trace_line.h"

namespace {

// FNV-1a over the visible pixels, row by row (the pitch's padding left out).
std::uint64_t ScreenHash(const SDL_Surface* s) {
  std::uint64_t h = ByteHashStart;
  const auto* row = static_cast<const std::uint8_t*>(s->pixels);
  for (int y = 0; y < s->h; ++y, row += s->pitch)
    h = ByteHash(row, static_cast<std::size_t>(s->w * s->format->BytesPerPixel), h);
  return h;
}

// True when the visible pixels, row after row, are exactly `picture`.
bool ScreenIs(const SDL_Surface* s, const std::string& picture) {
  const size_t rowBytes = static_cast<size_t>(s->w) * s->format->BytesPerPixel;
  // A picture of another size can never match, and this keeps the row offsets below inside it.
  if (picture.size() != rowBytes * static_cast<size_t>(s->h)) return false;
  const auto* row = static_cast<const char*>(s->pixels);
  for (int y = 0; y < s->h; ++y, row += s->pitch)
    if (picture.compare(static_cast<size_t>(y) * rowBytes, rowBytes, row, rowBytes) != 0) return false;
  return true;
}

// Feeds the script to the game loop and writes down what comes back. Events fixes how far the pass
// may go, TicksDue turns that into a count, TickDone advances it and FrameDone labels the frame
// with it, so Events has to run before TicksDue in each pass.
class FrameDriver : public PassDriver {
 public:
  FrameDriver(const std::vector<ScriptEvent>& events, int64_t ticks, int64_t perPass, FILE* out,
              const std::string& picture)
      : events_(events), ticks_(ticks), perPass_(perPass), out_(out), picture_(picture) {
    // The button code is given this object's own array, which Events keeps changing. That is why
    // the destructor takes it away again and why copying is forbidden.
    UseScriptedButtons(held_);
  }
  ~FrameDriver() override { UseScriptedButtons(nullptr); }
  FrameDriver(const FrameDriver&) = delete;
  FrameDriver& operator=(const FrameDriver&) = delete;

  bool Finished() const { return done_ >= ticks_; }

  Flow Events() override {
    // The last pass is cut to fit: with 10 ticks done, 4 per pass and 12 in all, it ends at 12 and
    // runs two.
    last_ = std::min(done_ + perPass_, ticks_);
    // Every event up to the pass's last tick is delivered before its first tick runs, so with
    // several ticks per pass an event can come early. The index only moves forward, which relies
    // on events being in tick order.
    for (; next_ < events_.size() && events_[next_].tick <= last_; ++next_) {
      const ScriptEvent& e = events_[next_];
      if (e.action == ScriptAction::Hold) {
        // A hold replaces the whole set: buttons it does not list are released.
        std::fill(std::begin(held_), std::end(held_), uint8_t{0});
        for (int button : e.buttons) held_[button] = 1;
      } else if (HandleInput(ButtonInput(e.buttons[0], e.action == ScriptAction::Down)) == Flow::Quit) {
        return Flow::Quit;
      }
    }
    return Flow::GoOn;
  }
  int TicksDue() override { return static_cast<int>(last_ - done_); }
  // Counts before printing, so the first line is tick 1.
  void TickDone(const GameContext& ctx) override { PrintTraceLine(out_, ++done_, ctx, false); }
  // The number is that of ticks finished, so two frames drawn with no tick between them share it.
  Flow FrameDone(const GameContext& ctx) override {
    std::fprintf(out_, "frame %lld %016llx flags %08x\n", static_cast<long long>(done_),
                 static_cast<unsigned long long>(ScreenHash(ctx.screen)), static_cast<unsigned>(ctx.screen->flags));
    // An empty picture means none was asked for.
    if (!picture_.empty() && ScreenIs(ctx.screen, picture_))
      std::fprintf(out_, "picture matches frame %lld\n", static_cast<long long>(done_));
    return Flow::GoOn;
  }

 private:
  // The events and the picture are held by reference and must outlive the driver.
  const std::vector<ScriptEvent>& events_;
  int64_t ticks_, perPass_;
  FILE* out_;
  const std::string& picture_;
  uint8_t held_[ButtonCount] = {};
  size_t next_ = 0;
  // Ticks finished, and the tick the current pass runs up to.
  int64_t done_ = 0, last_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7 && argc != 8) {
    std::fputs("usage: game_frames DATA-DIR SCRIPT TICKS TICKS-PER-PASS vscpu|twoplayer OUT [PICTURE]\n", stderr);
    return 2;
  }
  std::string picture;
  if (argc == 8) {
    std::ifstream pictureFile(argv[7], std::ios::binary);
    picture.assign(std::istreambuf_iterator<char>(pictureFile), std::istreambuf_iterator<char>());
    // A file that failed to open is neither good nor at its end.
    if (!pictureFile.good() && !pictureFile.eof()) {
      std::fprintf(stderr, "game_frames: cannot read %s\n", argv[7]);
      return 2;
    }
    // Refused because FrameDriver would take an empty picture for none and silently skip the
    // comparison.
    if (picture.empty()) {
      std::fprintf(stderr, "game_frames: %s holds no picture\n", argv[7]);
      return 2;
    }
  }
  std::ifstream scriptFile(argv[2]);
  std::vector<ScriptEvent> events;
  std::string error;
  if (!scriptFile || !ParseScript(scriptFile, events, error)) {
    std::fprintf(stderr, "game_frames: cannot read %s %s\n", argv[2], error.c_str());
    return 2;
  }
  if (chdir(argv[1]) != 0) {
    std::fprintf(stderr, "game_frames: cannot change into %s\n", argv[1]);
    return 2;
  }
  // Opened after the change of directory, so a relative OUT lies under DATA-DIR, while SCRIPT and
  // PICTURE were opened from the starting directory.
  FILE* out = std::fopen(argv[6], "w");
  if (!out) {
    std::fprintf(stderr, "game_frames: cannot write %s\n", argv[6]);
    return 2;
  }
  // Headless; the handheld backend may be asked for its page-flipping stand-in instead.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  // The final 0 keeps a driver already named in the environment.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  static GameContext ctx;
  StartOptions start;
  // Any word other than "twoplayer" plays against the computer.
  start.mode = std::string(argv[5]) == "twoplayer" ? GameMode::TwoPlayer : GameMode::VsCpu;
  if (StartUp(ctx, start) != 0) {
    std::fprintf(stderr, "game_frames: the game did not start\n");
    return 1;
  }
  SetPlaySoundHook(RecordSound);
  {
    // The block ends the driver, and so detaches its buttons, before the game shuts down. With
    // zero ticks no pass runs.
    FrameDriver driver(events, std::atoll(argv[3]), std::atoll(argv[4]), out, picture);
    while (!driver.Finished() && RunPass(ctx, driver) == Flow::GoOn) {
    }
  }
  SetPlaySoundHook(nullptr);
  ShutdownGame(ctx);
  SDL_Quit();
  // Closing writes out what is still buffered, so a failed write there also fails the run.
  return std::fclose(out) == 0 ? 0 : 1;
}
