// The register sequences for the CPU clock and the second core.
#include "hw/registers.h"

// Filled in by the device layer.
