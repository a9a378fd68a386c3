// Reads one of the game's data files whole, so its header can be checked before SDL sees it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/data_limit.h"

// False when the file cannot be opened or read, or is larger than MaxDataFileSize.
bool ReadDataFile(const char* path, std::vector<std::uint8_t>& bytes);
