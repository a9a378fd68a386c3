// The entry point: start-up, the paced main loop, and the hand-back to the launcher.
#include <unistd.h>

#include <SDL.h>

#include "app/context.h"
#include "app/mainloop.h"
#include "app/pad.h"
#include "app/startup.h"
#include "hw/registers.h"

int main(int, char**) {
  static GameContext ctx;
  // Only the game itself touches the handheld's registers; the tools never do.
  MapDeviceRegisters();
  SetCpuClock(120);
  StopSecondCore();
  if (StartUp(ctx) != 0) return 1;
  // The game's own pads; the tools and tests keep the handheld's numbering.
  StartPads();
  PassDriver device;
  while (RunPass(ctx, device) == Flow::GoOn) {
  }

  ShutdownGame(ctx);
  SDL_Quit();
  if (chdir("/usr/gp2x") != 0) {
    // The launcher is looked up by its full path; nothing to do here.
  }
  execl("/usr/gp2x/gp2xmenu", "/usr/gp2x/gp2xmenu", static_cast<char*>(nullptr));
  return 0;
}
