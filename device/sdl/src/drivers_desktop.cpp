// The desktop build's drivers, chosen as SDL chooses them: by SDL_VIDEODRIVER and SDL_AUDIODRIVER.
#include <stdlib.h>
#include <string.h>

#include "disk_audio.h"
#include "drivers_dummy.h"

namespace sdlbackend {

namespace {

// "dummy-pages": the handheld's way of showing frames without its hardware. Two pages; the
// game draws into the hidden one and a flip swaps them, so each page holds the frame before
// last when drawing starts again.
Uint8* pages = nullptr;
void* ownPixels = nullptr;
int drawing = 1;

bool PagesOpen(SDL_Surface* screen) {
  const size_t bytes = static_cast<size_t>(screen->pitch) * static_cast<size_t>(screen->h);
  pages = static_cast<Uint8*>(calloc(2, bytes));
  if (!pages) return false;
  ownPixels = screen->pixels;
  drawing = 1;
  screen->pixels = pages + bytes;
  return true;
}

void PagesFlip(SDL_Surface* screen) {
  drawing = 1 - drawing;
  screen->pixels = pages + static_cast<size_t>(drawing) * screen->pitch * static_cast<size_t>(screen->h);
}

void PagesClose() {
  SDL_Surface* screen = SDL_GetVideoSurface();
  if (screen && ownPixels) screen->pixels = ownPixels;
  ownPixels = nullptr;
  free(pages);
  pages = nullptr;
}

const VideoDriver PagesVideo = {"dummy-pages", PagesOpen, PagesFlip, PagesClose};

}  // namespace

const VideoDriver* ChooseVideoDriver() {
  const char* name = Env("SDL_VIDEODRIVER");
  if (strcmp(name, "dummy-pages") == 0) return &PagesVideo;
  return !*name || strcmp(name, "dummy") == 0 ? &DummyVideo : nullptr;
}

const InputDriver* ChooseInputDriver() { return nullptr; }

const AudioDriver* ChooseAudioDriver() {
  const char* name = Env("SDL_AUDIODRIVER");
  if (strcmp(name, "disk") == 0) return &DiskAudio;
  return !*name || strcmp(name, "dummy") == 0 ? &DummyAudio : nullptr;
}

}  // namespace sdlbackend
