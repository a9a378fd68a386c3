// The handheld build's drivers: its screen, buttons and sound, or the silent ones when
// SDL_VIDEODRIVER / SDL_AUDIODRIVER say "dummy" (the device's trace tool).
#include <string.h>

#include "drivers_dummy.h"
#include "gp2x_audio.h"
#include "gp2x_input.h"
#include "gp2x_video.h"

namespace sdlbackend {

const VideoDriver* ChooseVideoDriver() {
  return strcmp(Env("SDL_VIDEODRIVER"), "dummy") == 0 ? &DummyVideo : &gp2x::Video;
}

const InputDriver* ChooseInputDriver() { return strcmp(Env("SDL_VIDEODRIVER"), "dummy") == 0 ? nullptr : &gp2x::Input; }

const AudioDriver* ChooseAudioDriver() {
  return strcmp(Env("SDL_AUDIODRIVER"), "dummy") == 0 ? &DummyAudio : &gp2x::Audio;
}

}  // namespace sdlbackend
