// The SoC register sequences for the CPU clock and the second core, over a mapped window.
#include "hw/register_sequences.h"

namespace {

// Registers are only ever touched with single 16-bit loads and stores.
volatile std::uint16_t& Register(RegisterWindow window, std::uint32_t byteOffset) { return window[byteOffset / 2]; }

}  // namespace

void SetCpuClockIn(RegisterWindow window, int mhz) {
  if (window == nullptr || mhz == 0) return;
  const int clamped = mhz <= 65 ? 66 : (mhz >= 320 ? 320 : mhz);
  // P = 1, S = 0: the PLL runs at 7.3728 MHz * (M + 8) / 3. The product fits 32 bits
  // unsigned (at most 960,000,000) and the quotient rounds down.
  const std::uint32_t m = static_cast<std::uint32_t>(clamped) * 3000000u / 7372800u;
  Register(window, kMainPllSetValue) = static_cast<std::uint16_t>(((m - 8u) << 8) | 4u);
}

void StopSecondCoreIn(RegisterWindow window) {
  if (window == nullptr) return;
  const std::uint16_t discarded = Register(window, kArm940InterruptEnable);
  static_cast<void>(discarded);
  Register(window, kArm940InterruptEnable) = 0;
  Register(window, kArm940InterruptPending) = 0xFFFF;
  // Hold the ARM940T in reset, then stop its clock; every other bit stays as found.
  const std::uint16_t control = Register(window, kArm940Control);
  Register(window, kArm940Control) = static_cast<std::uint16_t>(control | 0x0080u);
  const std::uint16_t clocks = Register(window, kSystemClockEnable);
  Register(window, kSystemClockEnable) = static_cast<std::uint16_t>(clocks & 0xFFFEu);
}
