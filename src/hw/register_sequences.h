// The SoC register sequences for the CPU clock and the second core, over a mapped window.
#pragma once
#include <cstdint>

// The MMSP2's 64 KB register block as 16-bit little-endian registers; null when unmapped.
using RegisterWindow = volatile std::uint16_t*;

inline constexpr std::uint32_t kRegisterWindowBytes = 0x10000;

// Byte offsets of the registers the game touches.
inline constexpr std::uint32_t kSystemClockEnable = 0x0904;
inline constexpr std::uint32_t kMainPllSetValue = 0x0910;
inline constexpr std::uint32_t kArm940InterruptEnable = 0x3B42;
inline constexpr std::uint32_t kArm940InterruptPending = 0x3B46;
inline constexpr std::uint32_t kArm940Control = 0x3B48;

// Both do nothing at all when the window is null.
void SetCpuClockIn(RegisterWindow window, int mhz);
void StopSecondCoreIn(RegisterWindow window);
