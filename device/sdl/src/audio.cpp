// The audio device as SDL 1.2 opens it: its spec, the callback under the audio lock, and SDL_MixAudio.
#include <stdlib.h>
#include <string.h>

#include "internal.h"

using namespace sdlbackend;

namespace {

const AudioDriver* driver = nullptr;
SDL_AudioSpec spec;
bool paused = true;

// Runs in the driver's own thread: silence, then the callback's mix on top. (A plain loop:
// the handheld's sound thread calls no C library function.)
void Fill(Uint8* stream, int len) {
  for (int i = 0; i < len; ++i) stream[i] = spec.silence;
  if (paused || !spec.callback) return;
  driver->lock();
  spec.callback(spec.userdata, stream, len);
  driver->unlock();
}

}  // namespace

namespace sdlbackend {

void QuitAudio() { SDL_CloseAudio(); }

}  // namespace sdlbackend

extern "C" int SDL_OpenAudio(SDL_AudioSpec* desired, SDL_AudioSpec* obtained) {
  if (driver) {
    SDL_SetError("Audio device is already opened");
    return -1;
  }
  const AudioDriver* chosen = ChooseAudioDriver();
  if (!chosen) {
    SDL_SetError("No available audio device");
    return -1;
  }
  if (desired->channels < 1 || desired->channels > 2 || desired->freq <= 0 || !desired->callback) {
    SDL_SetError("Unsupported audio format");
    return -1;
  }
  spec = *desired;
  // Sixteen-bit samples are all this mixer makes; any other request is granted as signed 16-bit.
  spec.format = AUDIO_S16LSB;
  spec.silence = 0;
  if (spec.samples == 0) spec.samples = 4096;
  spec.size = static_cast<Uint32>(2 * spec.channels * spec.samples);
  paused = true;
  driver = chosen;
  if (!driver->open(&spec, Fill)) {
    driver = nullptr;
    SDL_SetError("Couldn't open audio device");
    return -1;
  }
  spec.size = static_cast<Uint32>(2 * spec.channels * spec.samples);
  if (obtained) *obtained = spec;
  return 0;
}

extern "C" void SDL_PauseAudio(int pause_on) {
  if (!driver) return;
  driver->lock();
  paused = pause_on != 0;
  driver->unlock();
}

extern "C" void SDL_LockAudio(void) {
  if (driver) driver->lock();
}

extern "C" void SDL_UnlockAudio(void) {
  if (driver) driver->unlock();
}

extern "C" void SDL_CloseAudio(void) {
  if (!driver) return;
  driver->close();
  driver = nullptr;
  paused = true;
}

extern "C" void SDL_MixAudio(Uint8* dst, const Uint8* src, Uint32 len, int volume) {
  if (volume == 0 || !src) return;
  // Signed 16-bit little-endian: scaled (truncating toward zero), added, clamped.
  for (len /= 2; len--; src += 2, dst += 2) {
    Sint16 s = static_cast<Sint16>(src[1] << 8 | src[0]);
    s = static_cast<Sint16>((s * volume) / SDL_MIX_MAXVOLUME);
    const Sint16 d = static_cast<Sint16>(dst[1] << 8 | dst[0]);
    int sum = s + d;
    if (sum > 32767)
      sum = 32767;
    else if (sum < -32768)
      sum = -32768;
    dst[0] = static_cast<Uint8>(sum & 0xFF);
    dst[1] = static_cast<Uint8>((sum >> 8) & 0xFF);
  }
}
