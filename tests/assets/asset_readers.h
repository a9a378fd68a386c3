// Minimal readers for the game's 24-bit BMP and 16-bit PCM WAV files, for the asset tests.
#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::vector<unsigned char> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::uint32_t Le(const std::vector<unsigned char>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + std::size_t(i)];
  return v;
}

struct Pixel {
  int r, g, b;
  bool IsKey() const { return r == 255 && g == 0 && b == 255; }
  bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct Picture {
  int width = 0, height = 0, bitsPerPixel = 0;
  std::vector<Pixel> pixels;  // top row first
  Pixel At(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
};

// Reads an uncompressed bottom-up 24-bit BMP; an empty picture for anything else.
inline Picture ReadBmp(const std::string& path) {
  const std::vector<unsigned char> b = ReadFileBytes(path);
  Picture p;
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return p;
  const int w = int(Le(b, 18, 4)), h = int(std::int32_t(Le(b, 22, 4)));
  p.bitsPerPixel = int(Le(b, 28, 2));
  const std::size_t offset = Le(b, 10, 4), row = (std::size_t(w) * 3 + 3) & ~std::size_t(3);
  if (p.bitsPerPixel != 24 || Le(b, 30, 4) != 0 || w <= 0 || h <= 0 || b.size() < offset + row * std::size_t(h))
    return p;
  p.width = w;
  p.height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t at = offset + row * std::size_t(h - 1 - y) + std::size_t(x) * 3;
      p.pixels.push_back(Pixel{b[at + 2], b[at + 1], b[at]});
    }
  return p;
}

struct Sound {
  std::uint32_t format = 0, channels = 0, rate = 0, bits = 0;
  std::vector<std::int16_t> samples;
};

// Reads a canonical RIFF WAVE file: the fmt chunk, then the data chunk.
inline Sound ReadWav(const std::string& path) {
  const std::vector<unsigned char> b = ReadFileBytes(path);
  Sound s;
  if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 16) != "WAVEfmt ")
    return s;
  s.format = Le(b, 20, 2);
  s.channels = Le(b, 22, 2);
  s.rate = Le(b, 24, 4);
  s.bits = Le(b, 34, 2);
  if (std::string(b.begin() + 36, b.begin() + 40) != "data") return s;
  const std::size_t bytes = Le(b, 40, 4);
  for (std::size_t i = 0; i + 1 < bytes && 44 + i + 1 < b.size(); i += 2)
    s.samples.push_back(std::int16_t(std::uint16_t(Le(b, 44 + i, 2))));
  return s;
}
