// The format the mixer plays, which effects are converted to before it gets them.
#pragma once
#include "formats/wav_convert.h"

// False while the mixer is not open. A rate of 0 means the mixer takes every rate and
// kind of sample itself, and effects reach it as they are.
bool MixerFormat(SoundTarget& target);
