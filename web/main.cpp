// The browser's entry point: the game's start-up, then one pass of the main loop per animation
// frame (a page must never block); quitting ends the loop and hands over to the page.
#include <emscripten.h>

#include <SDL.h>

#include <cstdint>

#include "app/context.h"
#include "app/events.h"
#include "app/match.h"
#include "app/pacer.h"
#include "app/startup.h"
#include "court/player.h"
#include "hw/registers.h"
#include "present/draw.h"
#include "present/sound.h"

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

// The pacer's rule without its sleep: an animation frame that comes before the next tick is
// due runs no tick and draws nothing. Elapsed time is taken modulo 2^32 as the pacer does.
int TicksDueNow() {
  const uint32_t accounted = static_cast<uint32_t>(framePacer.gameTime);
  const int32_t elapsed = static_cast<int32_t>(SDL_GetTicks() - accounted);
  const int32_t period = framePacer.period;
  if (elapsed < period) return 0;
  const int32_t n = elapsed / period;
  framePacer.gameTime = static_cast<int32_t>(accounted + static_cast<uint32_t>(n) * static_cast<uint32_t>(period));
  return n;
}

void EndGame() {
  emscripten_cancel_main_loop();
  running = false;
  ShutdownGame(ctx);
  SDL_Quit();
  TellPageGameEnded();
}

void Pass() {
  if (!PollEvents()) {
    EndGame();
    return;
  }
  const int due = TicksDueNow();
  if (due == 0) return;
  for (int i = 0; i < due; ++i) RunTick(ctx);
  DrawFrame(ctx);
  TellPageFrameDrawn();
  EndMatchIfOver(ctx);
}

int Start() {
  MapDeviceRegisters();
  SetCpuClock(120);
  StopSecondCore();
  if (StartVideo(&ctx.screen, &ctx.joystick) != 0 || StartGame(ctx) != 0) {
    TellPageStartFailed();
    return 1;
  }
  SetChannelVolume(80);
  PlaySound(GameStart);
  running = true;
  emscripten_set_main_loop(Pass, 0, 0);
  return 0;
}

}  // namespace

int main() { return Start(); }

extern "C" {

// The page's mode-switch button: the mode button's release, through the game's event poll.
EMSCRIPTEN_KEEPALIVE void parvona_switch_mode() {
  SDL_Event event{};
  event.type = SDL_JOYBUTTONUP;
  event.jbutton.button = 9;
  event.jbutton.state = SDL_RELEASED;
  SDL_PushEvent(&event);
}

// What the page and its tests may read of the court: 0 and 1 player 1's x and y, 2 and 3
// player 2's, 4 the mode (0 VsCpu, 1 TwoPlayer), 5 whether the game runs.
EMSCRIPTEN_KEEPALIVE int parvona_probe(int what) {
  if (what == 5) return running ? 1 : 0;
  if (!running) return -1;
  switch (what) {
    case 0:
      return ctx.player1->x;
    case 1:
      return ctx.player1->y;
    case 2:
      return ctx.player2->x;
    case 3:
      return ctx.player2->y;
    case 4:
      return static_cast<int>(currentMode);
    default:
      return -1;
  }
}

}  // extern "C"
