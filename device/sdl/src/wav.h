// SDL 1.2's sample conversion, as SDL_mixer runs it on a loaded sound.
#pragma once
#include <SDL.h>

namespace sdlbackend {

// Converts a buffer (taking it over) to the mixer's format, rate and channels
// by SDL's steps: sign, width, channels, then halving or doubling the rate.
bool ConvertSamples(Uint8** buf, Uint32* len, Uint16 srcFormat, int srcChannels, int srcRate, Uint16 dstFormat,
                    int dstChannels, int dstRate);

}  // namespace sdlbackend
