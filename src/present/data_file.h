// Reads one of the game's data files whole, so its header can be checked before SDL sees it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The game's files are far smaller; anything above this is not one of them.
constexpr std::size_t MaxDataFileSize = 16u * 1024 * 1024;

// False when the file cannot be opened or read, or is larger than MaxDataFileSize.
bool ReadDataFile(const char* path, std::vector<std::uint8_t>& bytes);
