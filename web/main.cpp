// The browser's entry point: the game's start-up, then the game's pass once per animation
// frame (a page must never block), or the replay viewer's while a replay shows
// (replay_view.cpp); quitting ends the loop and hands over to the page.
#include <emscripten.h>

#include <SDL.h>

#include "app/buttons.h"
#include "app/context.h"
#include "app/events.h"
#include "app/mainloop.h"
#include "app/match.h"
#include "app/pacer.h"
#include "app/pad.h"
#include "app/process_state.h"
#include "app/startup.h"
#include "court/player.h"
#include "hw/registers.h"
#include "page_pads.h"
#include "page_volume.h"
#include "present/sound.h"
#include "replay_view.h"

// What the page hears from the game (page.js sets these hooks on Module).
EM_JS(void, TellPageGameEnded, (), {
  if (Module['onGameEnded']) Module['onGameEnded']();
});
EM_JS(void, TellPageStartFailed, (), {
  if (Module['onStartFailed']) Module['onStartFailed']();
});
EM_JS(void, TellPageFrameDrawn, (), {
  Module['framesDrawn'] = (Module['framesDrawn'] || 0) + 1;
  if (Module['onFrame']) Module['onFrame']();
});

namespace {

GameContext ctx;
bool running = false;

// The game's own events, and the FramePacer's ticks without its sleep: an animation frame
// that comes before the next tick is due runs no tick and draws nothing, so the game keeps
// its pace at 60 Hz, at 120 Hz and after a hidden tab, as the desktop's loop does.
class BrowserDriver : public PassDriver {
 public:
  int TicksDue() override { return TicksDueNow(); }
  Flow FrameDone(const GameContext&) override {
    TellPageFrameDrawn();
    return Flow::GoOn;
  }
};

BrowserDriver driver;

void EndGame() {
  emscripten_cancel_main_loop();
  running = false;
  AttachReplayView(nullptr);
  ShutdownGame(ctx);
  SDL_Quit();
  TellPageGameEnded();
}

// While a replay shows, it has the court and the keys; the game waits where it was.
void Pass() {
  if (ReplayShowing()) {
    ReplayPass();
    return;
  }
  const Flow flow = RunPass(ctx, driver);
  StoreVolumeIfChanged();
  if (flow == Flow::Quit) EndGame();
}

int Start() {
  if (StartUp(ctx) != 0) {
    TellPageStartFailed();
    return 1;
  }
  RestoreStoredVolume();
  // The page's pads, read with the desktop's own mapping.
  StartPads();
  UsePagePads();
  running = true;
  AttachReplayView(&ctx);
  emscripten_set_main_loop(Pass, 0, 0);
  return 0;
}

}  // namespace

int main() {
  MapDeviceRegisters();
  SetCpuClock(120);
  StopSecondCore();
  return Start();
}

extern "C" {

// The page's start-again button, after a quit: a fresh game, as a new process would start.
// 0 when it runs, 1 when it could not start, -1 while a game still runs.
EMSCRIPTEN_KEEPALIVE int parvona_start_again() {
  if (running) return -1;
  ResetProcessState();
  ctx = GameContext{};
  return Start();
}

// The page's own buttons (volume, the answer to Escape's question): a press or release of one
// of the device's buttons, through the game's event poll as the device's own would come.
EMSCRIPTEN_KEEPALIVE void parvona_button_event(int button, int pressed) {
  QueueInput(ButtonInput(button, pressed != 0));
}

// The page's mode-switch button: the mode button's release, through the game's event poll.
EMSCRIPTEN_KEEPALIVE void parvona_switch_mode() { parvona_button_event(Button::ModeSwitch, 0); }

// What the page and its tests may read of the court: 0 and 1 player 1's x and y, 2 and 3
// player 2's, 4 the mode (0 VsCpu, 1 TwoPlayer), 5 whether the game runs, 6 the master volume.
EMSCRIPTEN_KEEPALIVE int parvona_probe(int what) {
  if (what == 5) return running ? 1 : 0;
  if (!running) return -1;
  switch (what) {
    case 0:
      return ctx.match.player1.x;
    case 1:
      return ctx.match.player1.y;
    case 2:
      return ctx.match.player2.x;
    case 3:
      return ctx.match.player2.y;
    case 4:
      return static_cast<int>(ctx.match.mode);
    case 6:
      return MasterVolume();
    default:
      return -1;
  }
}

}  // extern "C"
