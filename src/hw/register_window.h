// Mapping the SoC's register block from a physical-memory device.
#pragma once
#include "hw/register_sequences.h"

// Maps the 64 KB block at physical address 0xC0000000 through the device at `path`
// (/dev/mem on the handheld). Null when it cannot be opened or mapped. The window and
// its descriptor stay open for the rest of the process; the descriptor closes on exec.
RegisterWindow MapRegisterWindow(const char* path);
