// Start-up and shutdown of the game's video, objects and sound.
#include "app/startup.h"

#include <cstring>

#include "app/context.h"
#include "app/pad.h"
#include "assets/sprite_strips.h"
#include "present/bitmap.h"
#include "present/draw.h"
#include "present/settings.h"
#include "present/sound.h"
#include "present/video_mode.h"

namespace {

#ifdef PARVONA_DESKTOP_WINDOW
// Settings belong to a player at a screen: a run on SDL's dummy video (the trace tool, the
// tests, the benchmarks) neither reads nor writes them.
bool PlayerAtScreen() {
  char driver[16] = "";
  return SDL_VideoDriverName(driver, sizeof driver) && std::strcmp(driver, "dummy") != 0;
}
#else
// The handheld and the browser keep no settings.
bool PlayerAtScreen() { return false; }
#endif

}  // namespace

int StartVideo(SDL_Surface** screen, SDL_Joystick** joystick) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) return 1;
  *joystick = SDL_JoystickOpen(0);
  StartSettings(PlayerAtScreen());
  const Settings& kept = CurrentSettings();
  const int failed = OpenDisplay(screen, DisplayChoice{kept.scale, kept.fullScreen});
  SDL_ShowCursor(SDL_DISABLE);
  if (failed) return 1;
  SDL_WM_SetCaption("Parvona", nullptr);
  return 0;
}

int StartGame(GameContext& ctx, const StartOptions& options) {
  ctx.match.mode = options.mode;
  backgroundA = LoadBitmap(CourtPictures[static_cast<int>(GameMode::VsCpu)].path, 0);
  backgroundB = LoadBitmap(CourtPictures[static_cast<int>(GameMode::TwoPlayer)].path, 0);
  ctx.background = BackgroundFor(ctx.match.mode);
  if (!ctx.background) return 1;
  if (NewMatch(ctx) != 0) return 1;
  // The bare court shows while the sounds load.
  SDL_BlitSurface(ctx.background, nullptr, ctx.screen, nullptr);
  PresentFrame(ctx.screen);
  if (options.sound) SoundStart();
  return 0;
}

int StartUp(GameContext& ctx, const StartOptions& options) {
  if (StartVideo(&ctx.screen, &ctx.joystick) != 0) return 1;
  if (StartGame(ctx, options) != 0) return 1;
  // A level the player chose on an earlier run replaces start-up's own two.
  const int chosen = CurrentSettings().volume;
  if (chosen == Settings::NoVolume)
    SetChannelVolume(80);
  else
    SetMasterVolume(chosen);
  PlayCue(Cue::GameStarted);
  return 0;
}

void ShutdownGame(GameContext& ctx) {
  FreeMatchSprites(ctx.sprites);
  // Back to SDL's own video surface, which is what is blanked.
  CloseDisplay();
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
