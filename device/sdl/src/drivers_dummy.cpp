// The drivers every build has: a screen nobody sees, no buttons, and silent sound.
#include "drivers_dummy.h"

namespace sdlbackend {

namespace {

bool NoVideoOpen(SDL_Surface*) { return true; }
void NoVideoFlip(SDL_Surface*) {}
void NoVideoClose() {}

bool SilentOpen(SDL_AudioSpec*, void (*)(Uint8*, int)) { return true; }
void SilentLock() {}
void SilentUnlock() {}
void SilentClose() {}

}  // namespace

const VideoDriver DummyVideo = {"dummy", NoVideoOpen, NoVideoFlip, NoVideoClose};
const AudioDriver DummyAudio = {"dummy", SilentOpen, SilentLock, SilentUnlock, SilentClose};

}  // namespace sdlbackend
