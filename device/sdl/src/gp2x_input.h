// The handheld's button driver.
#pragma once
#include "internal.h"

namespace gp2x {

extern const sdlbackend::InputDriver Input;

}  // namespace gp2x
