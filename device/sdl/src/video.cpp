// Start-up and shut-down, the 16-bit screen surface, DisplayFormat and Flip over a video driver.
#include <stdlib.h>
#include <string.h>

#include "internal.h"
#include "screen_damage.h"

using namespace sdlbackend;

namespace {

// Keeps a single 16-bit software surface as the screen and hands it to the driver that
// ChooseVideoDriver picks. SDL_InitSubSystem picks the driver, SDL_SetVideoMode makes the surface
// and opens the driver on it, and SDL_Flip passes it on for showing. The started subsystems, the
// screen and the driver are shared by the functions here. QuitVideo undoes the video part in the
// reverse order: screen first, then driver.
Uint32 initialised = 0;
SDL_Surface* screen = nullptr;
const VideoDriver* video = nullptr;
bool videoStarted = false;

// The driver closes while the surface still exists, and the screen pointer is cleared before the
// free, so SDL_GetVideoSurface cannot hand out a dying surface. With no screen it only forgets the
// damage.
void CloseScreen() {
  ScreenForgotten();
  if (!screen) return;
  if (video && video->close) video->close();
  SDL_Surface* s = screen;
  screen = nullptr;
  SDL_FreeSurface(s);
}

}  // namespace

namespace sdlbackend {

const char* Env(const char* name) {
  const char* v = getenv(name);
  return v ? v : "";
}

bool VideoStarted() { return videoStarted; }
void SetVideoStarted(bool started) { videoStarted = started; }

void QuitVideo() {
  CloseScreen();
  video = nullptr;
  videoStarted = false;
}

}  // namespace sdlbackend

extern "C" int SDL_InitSubSystem(Uint32 flags) {
  // Asking for video again keeps the driver already chosen, and with it the open screen.
  if ((flags & SDL_INIT_VIDEO) && !(initialised & SDL_INIT_VIDEO)) {
    video = ChooseVideoDriver();
    if (!video) {
      SDL_SetError("No available video device");
      return -1;
    }
    videoStarted = true;
    initialised |= SDL_INIT_VIDEO;
  }
  if (flags & SDL_INIT_AUDIO) initialised |= SDL_INIT_AUDIO;
  if (flags & SDL_INIT_JOYSTICK) initialised |= SDL_INIT_JOYSTICK;
  if (flags & SDL_INIT_TIMER) initialised |= SDL_INIT_TIMER;
  return 0;
}

extern "C" int SDL_Init(Uint32 flags) {
  SDL_ClearError();
  return SDL_InitSubSystem(flags);
}

extern "C" void SDL_QuitSubSystem(Uint32 flags) {
  // Only subsystems that were started are shut down; other bits drop out here.
  flags &= initialised;
  if (flags & SDL_INIT_JOYSTICK) QuitInput();
  if (flags & SDL_INIT_AUDIO) QuitAudio();
  if (flags & SDL_INIT_VIDEO) QuitVideo();
  initialised &= ~flags;
}

extern "C" Uint32 SDL_WasInit(Uint32 flags) {
  if (!flags) flags = SDL_INIT_EVERYTHING;
  return initialised & flags;
}

extern "C" void SDL_Quit(void) {
  SDL_QuitSubSystem(SDL_INIT_EVERYTHING);
  // The sound and the buttons close even when only the mixer opened them.
  QuitAudio();
  QuitInput();
}

extern "C" SDL_Surface* SDL_GetVideoSurface(void) { return screen; }

extern "C" SDL_Surface* SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags) {
  if (!(initialised & SDL_INIT_VIDEO) && SDL_Init(SDL_INIT_VIDEO) < 0) return nullptr;
  if (bpp == 0) bpp = 16;
  // This check comes before CloseScreen, so a refused mode leaves the current screen open.
  if (width != 640 || height != 480 || bpp != 16) {
    SDL_SetError("Couldn't set requested mode");
    return nullptr;
  }
  CloseScreen();
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, bpp, 0, 0, 0, 0);
  if (!s) return nullptr;
  // The screen's flags as SDL's software screens report them: only full-screen carries over,
  // and with no window manager the screen has no frame.
  s->flags = (flags & SDL_FULLSCREEN) | SDL_NOFRAME;
  screen = s;
  ScreenForgotten();
  // A driver without an open function counts as opened. On failure the pointer is cleared before
  // the surface goes.
  if (video->open && !video->open(screen)) {
    screen = nullptr;
    SDL_FreeSurface(s);
    SDL_SetError("Couldn't set video mode");
    return nullptr;
  }
  return screen;
}

extern "C" int SDL_Flip(SDL_Surface* s) {
  if (!s || s != screen) return -1;
  if (video && video->flip) video->flip(screen);
  return 0;
}

extern "C" void SDL_UpdateRect(SDL_Surface* s, Sint32, Sint32, Uint32, Uint32) { SDL_Flip(s); }

extern "C" SDL_Surface* SDL_DisplayFormat(SDL_Surface* surface) {
  if (!screen) {
    SDL_SetError("No video mode has been set");
    return nullptr;
  }
  const Uint32 flags = SDL_SWSURFACE | (surface->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA | SDL_RLEACCELOK));
  return SDL_ConvertSurface(surface, screen->format, flags);
}

extern "C" void SDL_WM_SetCaption(const char*, const char*) {}

extern "C" int SDL_ShowCursor(int toggle) {
  static int shown = 1;
  const int was = shown;
  // A negative toggle only asks: the state stays and is returned.
  if (toggle >= 0) shown = toggle ? 1 : 0;
  return was;
}
