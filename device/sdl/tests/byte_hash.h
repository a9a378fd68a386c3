// The comparison programs' fingerprint of a run of bytes: FNV-1a 64. Both builds of a program
// print it, so only its being the same function on both sides matters. `h` carries a hash on
// across several runs (a surface's rows without their padding).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::uint64_t ByteHashStart = 14695981039346656037ull;

inline std::uint64_t ByteHash(const void* data, std::size_t size, std::uint64_t h = ByteHashStart) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}
