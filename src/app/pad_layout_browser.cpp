// The browser's build: the page's numbered on-screen buttons, and its game pads as PC pads.
#include "app/pad.h"

PadLayout BuildPadLayout() { return PadLayout::Browser; }
