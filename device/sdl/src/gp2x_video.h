// The handheld's screen driver.
#pragma once
#include "internal.h"

namespace gp2x {

extern const sdlbackend::VideoDriver Video;

}  // namespace gp2x
