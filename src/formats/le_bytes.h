// Little-endian fields of the BMP and WAV headers, read from and written to a byte buffer.
#pragma once
#include <cstddef>
#include <cstdint>

inline std::uint32_t Le16(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8;
}

inline std::uint32_t Le32(const std::uint8_t* at) { return Le16(at) | Le16(at + 2) << 16; }

inline bool HasTag(const std::uint8_t* at, const char (&tag)[5]) {
  return at[0] == tag[0] && at[1] == tag[1] && at[2] == tag[2] && at[3] == tag[3];
}

inline void PutLe16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value & 0xFF);
  at[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

inline void PutLe32(std::uint8_t* at, std::uint32_t value) {
  PutLe16(at, value & 0xFFFF);
  PutLe16(at + 2, value >> 16);
}
