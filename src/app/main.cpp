// The entry point: start-up, the paced main loop, and the hand-back to the launcher.
#include <unistd.h>

#include <SDL.h>

#include "app/context.h"
#include "app/events.h"
#include "app/match.h"
#include "app/pacer.h"
#include "app/startup.h"
#include "hw/registers.h"
#include "present/draw.h"
#include "present/sound.h"

namespace {

void MainLoop(GameContext& ctx) {
  while (PollEvents()) {
    const int due = TicksDue();
    for (int i = 0; i < due; ++i) RunTick(ctx);
    DrawFrame(ctx);
    EndMatchIfOver(ctx);
  }
}

}  // namespace

int main(int, char**) {
  static GameContext ctx;
  MapDeviceRegisters();
  SetCpuClock(120);
  StopSecondCore();
  if (StartVideo(&ctx.screen, &ctx.joystick) != 0) return 1;
  if (StartGame(ctx) != 0) return 1;
  SetChannelVolume(80);
  PlaySound(GameStart);
  MainLoop(ctx);

  ShutdownGame(ctx);
  SDL_Quit();
  if (chdir("/usr/gp2x") != 0) {
    // The launcher is looked up by its full path; nothing to do here.
  }
  execl("/usr/gp2x/gp2xmenu", "/usr/gp2x/gp2xmenu", static_cast<char*>(nullptr));
  return 0;
}
