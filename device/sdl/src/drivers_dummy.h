// The drivers every build has: a screen nobody sees, no buttons, and silent sound.
#pragma once
#include "internal.h"

namespace sdlbackend {

extern const VideoDriver DummyVideo;
extern const AudioDriver DummyAudio;

}  // namespace sdlbackend
