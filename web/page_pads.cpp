// The page's game pads as the Gamepad API gives them, read with the desktop's own mapping.
#include "page_pads.h"

#include <emscripten.h>

#include <SDL.h>

#include "app/pad.h"

namespace {

// The page's first two game pads as the page last handed them over.
PadReading pagePads[2];

PadReading PagePad(int index, SDL_Joystick*) { return index == 0 || index == 1 ? pagePads[index] : PadReading{}; }

}  // namespace

void UsePagePads() { UsePadSource(PagePad); }

extern "C" {

// The page's game pad `index` (0 or 1), from the Gamepad API before every pass: its
// d-pad as a hat (SDL_HAT_* bits), its first stick's x in SDL's range, its buttons
// (bit n = button n pressed). The game reads it as the desktop reads a PC pad.
EMSCRIPTEN_KEEPALIVE void parvona_pad_state(int index, int hat, int stickX, unsigned buttons) {
  if (index != 0 && index != 1) return;
  PadReading& pad = pagePads[index];
  pad.hat = static_cast<Uint8>(hat);
  pad.stickX = static_cast<Sint16>(stickX < -32768 ? -32768 : stickX > 32767 ? 32767 : stickX);
  pad.buttons = buttons;
}

}  // extern "C"
