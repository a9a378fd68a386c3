// The handheld's build: its controls are 19 numbered buttons.
#include "app/pad.h"

PadLayout BuildPadLayout() { return PadLayout::Device; }
