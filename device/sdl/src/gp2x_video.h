// The handheld's screen driver.
#pragma once
#include "internal.h"

namespace gp2x {

extern const sdlbackend::VideoDriver Video;

// Pictures shown since video started: the clock of the stand-in buttons (gp2x_input.cpp).
unsigned long FlipsShown();

}  // namespace gp2x
