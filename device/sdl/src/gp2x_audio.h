// The handheld's sound driver.
#pragma once
#include "internal.h"

namespace gp2x {

extern const sdlbackend::AudioDriver Audio;

}  // namespace gp2x
