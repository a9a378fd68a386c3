// Start-up and shutdown of the game's video, objects and sound.
#include "app/startup.h"

#include "app/context.h"
#include "app/pad.h"
#include "present/bitmap.h"
#include "present/data_files.h"
#include "present/sound.h"

int StartVideo(SDL_Surface** screen, SDL_Joystick** joystick) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) return 1;
  *joystick = SDL_JoystickOpen(0);
  *screen = SDL_SetVideoMode(640, 480, 16, SDL_HWSURFACE | SDL_DOUBLEBUF);
  SDL_ShowCursor(SDL_DISABLE);
  if (!*screen) return 1;
  SDL_WM_SetCaption("Parvona", nullptr);
  return 0;
}

int StartGame(GameContext& ctx, const StartOptions& options) {
  ctx.match.mode = options.mode;
  backgroundA = LoadBitmap(DataFilePath(DataFile::FondoA), 0);
  backgroundB = LoadBitmap(DataFilePath(DataFile::FondoB), 0);
  ctx.background = BackgroundFor(ctx.match.mode);
  if (!ctx.background) return 1;
  if (NewMatch(ctx) != 0) return 1;
  // The bare court shows while the sounds load.
  SDL_BlitSurface(ctx.background, nullptr, ctx.screen, nullptr);
  SDL_Flip(ctx.screen);
  if (options.sound) SoundStart();
  return 0;
}

int StartUp(GameContext& ctx, const StartOptions& options) {
  if (StartVideo(&ctx.screen, &ctx.joystick) != 0) return 1;
  if (StartGame(ctx, options) != 0) return 1;
  SetChannelVolume(80);
  PlaySound(SoundId::GameStart);
  return 0;
}

void ShutdownGame(GameContext& ctx) {
  FreeMatchSprites(ctx.sprites);
  SDL_FillRect(ctx.screen, nullptr, 0);
  if (ctx.joystick) SDL_JoystickClose(ctx.joystick);
  ctx.joystick = nullptr;
  StopPads();
  // Both backgrounds live for the whole run; the one not on screen is freed
  // here too, so nothing is left behind.
  SDL_Surface* other = ctx.background == backgroundA ? backgroundB : backgroundA;
  SDL_FreeSurface(ctx.background);
  if (other != ctx.background) SDL_FreeSurface(other);
  ctx.background = nullptr;
  backgroundA = nullptr;
  backgroundB = nullptr;
  SoundShutdown();
}
