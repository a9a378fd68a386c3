// The largest data file the game reads, and so the largest picture or sound it makes from one.
#pragma once
#include <cstddef>

// The game's files are far smaller; anything above this is not one of them.
constexpr std::size_t MaxDataFileSize = 16u * 1024 * 1024;
