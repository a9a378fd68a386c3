// The desktop build's drivers, chosen as SDL chooses them: by SDL_VIDEODRIVER and SDL_AUDIODRIVER.
#include <string.h>

#include "disk_audio.h"
#include "drivers_dummy.h"

namespace sdlbackend {

const VideoDriver* ChooseVideoDriver() {
  const char* name = Env("SDL_VIDEODRIVER");
  return !*name || strcmp(name, "dummy") == 0 ? &DummyVideo : nullptr;
}

const InputDriver* ChooseInputDriver() { return nullptr; }

const AudioDriver* ChooseAudioDriver() {
  const char* name = Env("SDL_AUDIODRIVER");
  if (strcmp(name, "disk") == 0) return &DiskAudio;
  return !*name || strcmp(name, "dummy") == 0 ? &DummyAudio : nullptr;
}

}  // namespace sdlbackend
