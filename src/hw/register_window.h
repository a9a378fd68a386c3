// Mapping the SoC's register block from a physical-memory device.
#pragma once
#include "hw/register_sequences.h"

// What may stand behind the path: only a character device (the handheld's /dev/mem), or any
// file (a sparse file standing in for it, where a test looks at what was written).
enum class RegisterSource { CharacterDevice, AnyFile };

// Maps the 64 KB block at physical address 0xC0000000 through the device at `path`
// (/dev/mem on the handheld). Null when it cannot be opened or mapped, or when it is not a
// character device and `source` asks for one: then the game runs without registers, as it
// does off the handheld. The window and its descriptor stay open for the rest of the
// process; the descriptor closes on exec.
RegisterWindow MapRegisterWindow(const char* path, RegisterSource source = RegisterSource::CharacterDevice);
