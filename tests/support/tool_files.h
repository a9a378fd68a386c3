// The bitmaps and sounds written by real tools (tests/present/fixtures), read whole.
#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

// Locates a test fixture under the source tree and loads it whole into a string, whose bytes can
// then be viewed as unsigned.
inline std::string FixturePath(const std::string& name) {
  return std::string(PARVONA_SOURCE_DIR) + "/tests/present/fixtures/" + name;
}

inline std::string ReadFixture(const std::string& name) {
  std::ifstream in(FixturePath(name), std::ios::binary);
  // A file that cannot be opened gives an empty string, not an error.
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The pointer stays valid only while the string lives unchanged.
inline const std::uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }
