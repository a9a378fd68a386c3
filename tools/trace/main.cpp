// parvona-trace: replays a scripted button timeline through the game's own
// tick, headless, and prints the court after every tick.
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "app/buttons.h"
#include "app/context.h"
#include "app/events.h"
#include "app/match.h"
#include "app/startup.h"
#include "options.h"
#include "present/bitmap.h"
#include "present/draw.h"
#include "script.h"
#include "trace_line.h"
#include "version.h"

namespace {

bool LoadScript(const std::string& path, std::vector<ScriptEvent>& events) {
  if (path.empty()) return true;
  std::string error;
  bool parsed;
  if (path == "-") {
    parsed = ParseScript(std::cin, events, error);
  } else {
    std::ifstream file(path);
    if (!file) {
      std::fprintf(stderr, "parvona-trace: cannot read script %s\n", path.c_str());
      return false;
    }
    parsed = ParseScript(file, events, error);
  }
  if (!parsed) std::fprintf(stderr, "parvona-trace: %s\n", error.c_str());
  return parsed;
}

// The game's start-up without a window, a joystick or sound.
bool StartHeadless(GameContext& ctx, bool twoPlayer) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  ctx.screen = SDL_SetVideoMode(640, 480, 16, SDL_SWSURFACE);
  if (!ctx.screen) return false;
  backgroundA = LoadBitmap("data/fondoA.bmp", 0);
  backgroundB = LoadBitmap("data/fondoB.bmp", 0);
  currentMode = twoPlayer ? TwoPlayer : VsCpu;
  ctx.background = twoPlayer ? backgroundB : backgroundA;
  return ctx.background && NewMatch(ctx) == 0;
}

// A button event as the joystick would deliver it; false when it quits.
bool DeliverButton(const ScriptEvent& event) {
  SDL_Event sdl{};
  const bool press = event.action == ScriptAction::Down;
  sdl.type = press ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
  sdl.jbutton.type = sdl.type;
  sdl.jbutton.which = 0;
  sdl.jbutton.button = static_cast<Uint8>(event.buttons[0]);
  sdl.jbutton.state = press ? SDL_PRESSED : SDL_RELEASED;
  return HandleEvent(sdl) != 0;
}

bool SaveShots(const TraceOptions& options, int64_t first, int64_t last, SDL_Surface* screen) {
  for (const Shot& shot : options.shots) {
    if (shot.tick < first || shot.tick > last) continue;
    if (SDL_SaveBMP(screen, shot.path.c_str()) != 0) {
      std::fprintf(stderr, "parvona-trace: cannot write %s\n", shot.path.c_str());
      return false;
    }
  }
  return true;
}

// The main loop's passes: event poll, ticks, drawing, match-over check.
int Run(const TraceOptions& options, const std::vector<ScriptEvent>& events, GameContext& ctx) {
  uint8_t held[ButtonCount] = {};
  UseScriptedButtons(held);
  size_t next = 0;
  int64_t done = 0;
  while (done < options.ticks) {
    const int64_t first = done + 1;
    const int64_t last = std::min(done + options.ticksPerPass, options.ticks);
    for (; next < events.size() && events[next].tick <= last; ++next) {
      const ScriptEvent& event = events[next];
      if (event.action == ScriptAction::Hold) {
        std::fill(std::begin(held), std::end(held), uint8_t{0});
        for (int button : event.buttons) held[button] = 1;
      } else if (!DeliverButton(event)) {
        return 0;
      }
    }
    for (int64_t tick = first; tick <= last; ++tick) {
      RunTick(ctx);
      PrintTraceLine(stdout, tick, ctx);
    }
    done = last;
    if (!options.shots.empty()) {
      DrawFrame(ctx);
      if (!SaveShots(options, first, last, ctx.screen)) return 1;
    }
    EndMatchIfOver(ctx);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::printf("parvona-trace %s\n", PARVONA_VERSION);
    return 0;
  }
  TraceOptions options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs(TraceUsage, stderr);
    return 2;
  }
  if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) {
    std::fprintf(stderr, "parvona-trace: cannot change into %s\n", options.directory.c_str());
    return 2;
  }
  std::vector<ScriptEvent> events;
  if (!LoadScript(options.script, events)) return 2;

  // Headless whatever the caller's environment says: no window, no sound card.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  static GameContext ctx;
  if (!StartHeadless(ctx, options.twoPlayer)) {
    std::fprintf(stderr, "parvona-trace: cannot start: the bitmaps in data/ did not load\n");
    SDL_Quit();
    return 1;
  }
  SetPlaySoundHook(RecordSound);
  PrintTraceHeader(stdout);
  const int status = Run(options, events, ctx);
  std::fflush(stdout);
  UseScriptedButtons(nullptr);
  SetPlaySoundHook(nullptr);
  ShutdownGame(ctx);
  SDL_Quit();
  return status;
}
