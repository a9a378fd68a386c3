// Runs the rally script through the game's own loop, drawing every pass from a given tick on,
// and calls frame_cost_mark() after each drawn pass: an emulator that counts what runs between
// two marks gives the cost of one frame (see count_frames.sh).
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/buttons.h"
#include "app/context.h"
#include "app/events.h"
#include "app/mainloop.h"
#include "app/startup.h"
#include "trace/script.h"

// A scripted game run is paced by ticks rather than by a clock, with this function as the point an
// emulator watches for. main parses the script, starts the game without sound and repeats RunPass
// with a Driver, which feeds in the input, counts ticks and chooses which passes draw. Keeping the
// function out of line and giving its empty assembly the pass number and a memory clobber keeps
// the calls in place.
extern "C" __attribute__((noinline)) void frame_cost_mark(long pass) { __asm__ volatile("" : : "r"(pass) : "memory"); }

namespace {

class Driver : public PassDriver {
 public:
  // Keeps a reference to events, so the vector must outlive the driver.
  Driver(const std::vector<ScriptEvent>& events, long from, long ticks) : events_(events), from_(from), ticks_(ticks) {
    UseScriptedButtons(held_);
  }
  // Withdraws the pointer to held_ before the array goes away; copying is deleted as the
  // registered pointer names this one object.
  ~Driver() override { UseScriptedButtons(nullptr); }
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;
  bool Finished() const { return done_ >= ticks_; }
  Flow Events() override {
    // Takes what is due for the coming tick: with done_ at 4, events up to tick 5. next_ only
    // moves forward, so the script must be in tick order.
    for (; next_ < events_.size() && events_[next_].tick <= done_ + 1; ++next_) {
      const ScriptEvent& e = events_[next_];
      if (e.action == ScriptAction::Hold) {
        // A Hold replaces the whole set of held buttons, so those it does not list are released.
        std::fill(std::begin(held_), std::end(held_), uint8_t{0});
        for (int button : e.buttons) held_[button] = 1;
      } else if (HandleInput(ButtonInput(e.buttons[0], e.action == ScriptAction::Down)) == Flow::Quit) {
        return Flow::Quit;
      }
    }
    return Flow::GoOn;
  }
  // One tick per pass, however long the pass takes, so a slow emulator runs the same ticks.
  int TicksDue() override { return 1; }
  void TickDone(const GameContext&) override { ++done_; }
  bool DrawsFrame() override { return done_ >= from_; }
  Flow FrameDone(const GameContext&) override {
    frame_cost_mark(static_cast<long>(done_));
    return Flow::GoOn;
  }

 private:
  const std::vector<ScriptEvent>& events_;
  long from_, ticks_;
  uint8_t held_[ButtonCount] = {};
  size_t next_ = 0;
  long done_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: frame_cost DATA-DIR SCRIPT FIRST-DRAWN-TICK LAST-TICK\n", stderr);
    return 2;
  }
  std::ifstream file(argv[2]);
  std::vector<ScriptEvent> events;
  std::string error;
  // The script is opened and parsed before chdir, so its relative path counts from the starting
  // directory.
  if (!file || !ParseScript(file, events, error) || chdir(argv[1]) != 0) return 2;
  static GameContext ctx;
  StartOptions start;
  start.sound = false;
  if (StartUp(ctx, start) != 0) return 1;
  {
    // The inner block destroys the driver, and so unhooks its buttons, before the game shuts down.
    Driver driver(events, std::atol(argv[3]), std::atol(argv[4]));
    while (!driver.Finished() && RunPass(ctx, driver) == Flow::GoOn) {
    }
  }
  ShutdownGame(ctx);
  SDL_Quit();
  return 0;
}
