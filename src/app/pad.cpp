// Joysticks as the build's machine has them: the handheld's numbered buttons, or PC pads on a desktop.
#include "app/pad.h"

#include <algorithm>

namespace {

// A stick must be pushed past half its travel to walk, so a worn stick
// resting a little off centre does not move the player.
constexpr Sint16 StickThreshold = 16384;
// Face buttons come first on PC pads; the numbers past them (shoulders, Start,
// Back, Guide, stick clicks) differ from pad to pad.
constexpr uint32_t JumpButtons = 0xfu;

PadReading ReadSdlPad(int, SDL_Joystick* joystick) {
  PadReading r;
  if (!joystick) return r;
  if (SDL_JoystickNumHats(joystick) > 0) r.hat = SDL_JoystickGetHat(joystick, 0);
  if (SDL_JoystickNumAxes(joystick) > 0) r.stickX = SDL_JoystickGetAxis(joystick, 0);
  const int count = std::min(SDL_JoystickNumButtons(joystick), 32);
  for (int b = 0; b < count; ++b)
    if (SDL_JoystickGetButton(joystick, b)) r.buttons |= 1u << b;
  return r;
}

PadLayout activeLayout = PadLayout::Device;
PadSource source = ReadSdlPad;
SDL_Joystick* secondPad = nullptr;

uint8_t PadMoves(const PadReading& r) {
  uint8_t moves = 0;
  if ((r.hat & SDL_HAT_LEFT) || r.stickX <= -StickThreshold) moves |= PadMove::Left;
  if ((r.hat & SDL_HAT_RIGHT) || r.stickX >= StickThreshold) moves |= PadMove::Right;
  if (r.buttons & JumpButtons) moves |= PadMove::Jump;
  return moves;
}

}  // namespace

PadLayout BuildPadLayout() {
#ifdef PARVONA_DEVICE
  return PadLayout::Device;
#else
  return PadLayout::Desktop;
#endif
}

PadLayout ActivePadLayout() { return activeLayout; }

void UsePadLayout(PadLayout layout) { activeLayout = layout; }

void UsePadSource(PadSource newSource) { source = newSource ? newSource : ReadSdlPad; }

void StartPads() {
  activeLayout = BuildPadLayout();
  if (activeLayout == PadLayout::Desktop && !secondPad) secondPad = SDL_JoystickOpen(1);
}

void StopPads() {
  if (secondPad) SDL_JoystickClose(secondPad);
  secondPad = nullptr;
}

void ResetPads() {
  activeLayout = PadLayout::Device;
  source = ReadSdlPad;
  secondPad = nullptr;
}

int DeviceButtonHeld(SDL_Joystick* joystick, int button) {
  if (activeLayout != PadLayout::Device || button < 0 || button >= 32) return 0;
  // Asked several times a tick: SDL's own joystick answers for the one button
  // without reading the whole pad.
  if (source == ReadSdlPad) return joystick && SDL_JoystickGetButton(joystick, button) ? 1 : 0;
  return (source(0, joystick).buttons >> button) & 1u;
}

void ReadPads(SDL_Joystick* first, bool twoPlayer, uint8_t pads[2]) {
  pads[0] = pads[1] = 0;
  if (activeLayout != PadLayout::Desktop) return;
  pads[0] = PadMoves(source(0, first));
  if (twoPlayer) pads[1] = PadMoves(source(1, secondPad));
}

bool PadButtonIgnored(const SDL_Event& event) {
  return activeLayout == PadLayout::Desktop && (event.type == SDL_JOYBUTTONDOWN || event.type == SDL_JOYBUTTONUP);
}
