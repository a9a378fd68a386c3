// Away from the handheld there are no registers: every operation does nothing.
#include "hw/registers.h"

void MapDeviceRegisters() {}
void SetCpuClock(int) {}
void StopSecondCore() {}
