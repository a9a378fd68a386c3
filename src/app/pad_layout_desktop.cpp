// A desktop's build: PC pads.
#include "app/pad.h"

PadLayout BuildPadLayout() { return PadLayout::Desktop; }
