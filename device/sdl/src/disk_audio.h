// The desktop's disk audio driver: mixed buffers written to SDL_DISKAUDIOFILE, one every SDL_DISKAUDIODELAY ms.
#pragma once
#include "internal.h"

namespace sdlbackend {

extern const AudioDriver DiskAudio;

}  // namespace sdlbackend
