// The handheld's register layer: the SoC's registers reached through /dev/mem.
#include "hw/register_window.h"
#include "hw/registers.h"

namespace {
// Stays null when /dev/mem is missing or refused: then no register is ever touched.
RegisterWindow DeviceRegisters = nullptr;
}  // namespace

void MapDeviceRegisters() { DeviceRegisters = MapRegisterWindow("/dev/mem"); }

void SetCpuClock(int mhz) { SetCpuClockIn(DeviceRegisters, mhz); }

void StopSecondCore() { StopSecondCoreIn(DeviceRegisters); }
