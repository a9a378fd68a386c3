// The entry point: start-up, the paced main loop, and the hand-back to the launcher.
#include <unistd.h>

#include <SDL.h>

#include "app/context.h"
#include "app/mainloop.h"
#include "app/startup.h"
#include "hw/registers.h"
#include "present/sound.h"

int main(int, char**) {
  static GameContext ctx;
  MapDeviceRegisters();
  SetCpuClock(120);
  StopSecondCore();
  if (StartVideo(&ctx.screen, &ctx.joystick) != 0) return 1;
  if (StartGame(ctx) != 0) return 1;
  SetChannelVolume(80);
  PlaySound(GameStart);
  while (RunPass(ctx)) {
  }

  ShutdownGame(ctx);
  SDL_Quit();
  if (chdir("/usr/gp2x") != 0) {
    // The launcher is looked up by its full path; nothing to do here.
  }
  execl("/usr/gp2x/gp2xmenu", "/usr/gp2x/gp2xmenu", static_cast<char*>(nullptr));
  return 0;
}
