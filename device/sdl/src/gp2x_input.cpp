// The handheld's controls as joystick 0's 19 buttons, read from the GPIO pin levels.
#include "gp2x_input.h"

#include <stdlib.h>

#include "gp2x_regs.h"
#include "gp2x_video.h"

namespace gp2x {

namespace {

volatile uint16_t* regs = nullptr;

// Button n of the handheld's SDL numbering (0 up, 1 up-left, 2 left, 3 down-left, 4 down,
// 5 down-right, 6 right, 7 up-right, 8 START, 9 SELECT, 10 L, 11 R, 12 A, 13 B, 14 X, 15 Y,
// 16 VOL+, 17 VOL-, 18 stick press) and the pin that gives it, from the GPIO bit layout of
// [G] (its GP2X_UP ... GP2X_PUSH masks: GPIO M bits 0-7 are the stick's eight contacts in
// this order, GPIO C bits 8-15 the face and shoulder buttons, GPIO D bits 7, 6 and 11 VOL+,
// VOL- and the stick press). A pin reads 0 while its button is held.
struct Pin {
  unsigned reg;
  unsigned bit;
};
constexpr Pin Pins[19] = {
    {GpiomPinLevel, 0},  {GpiomPinLevel, 1},  {GpiomPinLevel, 2},  {GpiomPinLevel, 3},  {GpiomPinLevel, 4},
    {GpiomPinLevel, 5},  {GpiomPinLevel, 6},  {GpiomPinLevel, 7},  {GpiocPinLevel, 8},  {GpiocPinLevel, 9},
    {GpiocPinLevel, 10}, {GpiocPinLevel, 11}, {GpiocPinLevel, 12}, {GpiocPinLevel, 13}, {GpiocPinLevel, 14},
    {GpiocPinLevel, 15}, {GpiodPinLevel, 7},  {GpiodPinLevel, 6},  {GpiodPinLevel, 11},
};

// Where /dev/mem gives no registers (an emulator's stand-in folder, never the handheld),
// PARVONA_STANDIN_BUTTONS may hold the buttons instead: "FLIP:MASK ..." entries in rising
// order, each holding the buttons of MASK (bit n = button n) from that many pictures shown on.
// A check drives and ends the unchanged game with it; unset, such a run has no buttons.
const char* standIn = nullptr;

Uint32 StandInButtons() {
  const unsigned long shown = FlipsShown();
  Uint32 held = 0;
  const char* p = standIn;
  for (;;) {
    char* end = nullptr;
    const unsigned long flip = strtoul(p, &end, 10);
    if (end == p || *end != ':') return held;
    p = end + 1;
    const unsigned long mask = strtoul(p, &end, 0);
    if (end == p) return held;
    p = end;
    if (flip > shown) return held;
    held = static_cast<Uint32>(mask) & ((1u << 19) - 1);
    while (*p == ' ' || *p == ',') ++p;
  }
}

bool Open() {
  regs = MapRegisters();
  if (regs) return true;
  standIn = sdlbackend::Env("PARVONA_STANDIN_BUTTONS");
  if (!*standIn) standIn = nullptr;
  return standIn != nullptr;
}

Uint32 ReadButtons() {
  if (standIn) return StandInButtons();
  if (!regs) return 0;
  const uint16_t m = regs[GpiomPinLevel], c = regs[GpiocPinLevel], d = regs[GpiodPinLevel];
  Uint32 held = 0;
  for (unsigned b = 0; b < 19; ++b) {
    const uint16_t level = Pins[b].reg == GpiomPinLevel ? m : Pins[b].reg == GpiocPinLevel ? c : d;
    if (!(level & (1u << Pins[b].bit))) held |= 1u << b;
  }
  return held;
}

void CloseInput() {
  if (regs) UnmapRegisters();
  regs = nullptr;
  standIn = nullptr;
}

}  // namespace

const sdlbackend::InputDriver Input = {"gp2x", 19, Open, ReadButtons, CloseInput};

}  // namespace gp2x
