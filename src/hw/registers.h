// The handheld's SoC registers: CPU clock and the second core.
#pragma once
#include <cstdint>

void MapDeviceRegisters();
void SetCpuClock(int mhz);
void StopSecondCore();
