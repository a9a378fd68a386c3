// Minimal readers for the game's 24-bit BMP, 16-bit PCM WAV and RGBA PNG files, for the asset tests.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

// Turns BMP, WAV and PNG files into plain structs of pixels or samples that tests can measure.
// ReadBmp, ReadWav and ReadPng load the whole file through ReadFileBytes, then pick header fields
// out by offset, with Le for the little-endian formats and Be for PNG. Rejected input gives a
// picture of width 0 or a sound without samples, not an exception. A file that can't be opened
// reads as no bytes and ends the same way, so callers check sizes before indexing.
inline std::vector<unsigned char> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts at the highest byte, so 0x40 0x06 becomes 0x0640 = 1600; the caller must keep at + bytes
// within the vector.
inline std::uint32_t Le(const std::vector<unsigned char>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + std::size_t(i)];
  return v;
}

struct Pixel {
  int r, g, b;
  // Exact match only: a colour one step off counts as drawn.
  bool IsKey() const { return r == 255 && g == 0 && b == 255; }
  bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct Picture {
  int width = 0, height = 0, bitsPerPixel = 0;
  std::vector<Pixel> pixels;  // top row first
  // No bounds check: an x past the width lands in the next row.
  Pixel At(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
};

// Reads an uncompressed bottom-up 24-bit BMP; an empty picture for anything else.
inline Picture ReadBmp(const std::string& path) {
  const std::vector<unsigned char> b = ReadFileBytes(path);
  Picture p;
  // 54 bytes hold both BMP headers, which covers the fields read below.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return p;
  // The height is signed; a negative one marks a top-down file and is rejected below.
  const int w = int(Le(b, 18, 4)), h = int(std::int32_t(Le(b, 22, 4)));
  // Set before the format check, so a rejected 8-bit file still reports 8, with width 0.
  p.bitsPerPixel = int(Le(b, 28, 2));
  // Rows are padded to a multiple of 4 bytes: width 50 needs 150, stored as 152.
  const std::size_t offset = Le(b, 10, 4), row = (std::size_t(w) * 3 + 3) & ~std::size_t(3);
  if (p.bitsPerPixel != 24 || Le(b, 30, 4) != 0 || w <= 0 || h <= 0 || b.size() < offset + row * std::size_t(h))
    return p;
  p.width = w;
  p.height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The last stored row is the top one, and each pixel is stored blue, green, red.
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
  // With another chunk in this place the format fields stay filled and samples stays empty.
  if (std::string(b.begin() + 36, b.begin() + 40) != "data") return s;
  const std::size_t bytes = Le(b, 40, 4);
  // Stops at the declared length or the end of the file, whichever comes first, and drops an odd
  // last byte.
  for (std::size_t i = 0; i + 1 < bytes && 44 + i + 1 < b.size(); i += 2)
    s.samples.push_back(std::int16_t(std::uint16_t(Le(b, 44 + i, 2))));
  return s;
}

struct RgbaPixel {
  int r, g, b, a;
};

struct RgbaPicture {
  int width = 0, height = 0;
  std::vector<RgbaPixel> pixels;  // top row first
  RgbaPixel At(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
};

inline std::uint32_t Be(const std::vector<unsigned char>& b, std::size_t at) {
  return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Reads an 8-bit RGBA non-interlaced PNG through zlib, checking every chunk's
// CRC; an empty picture for anything else.
inline RgbaPicture ReadPng(const std::string& path) {
  const std::vector<unsigned char> b = ReadFileBytes(path);
  const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  RgbaPicture p;
  if (b.size() < 8 || !std::equal(signature, signature + 8, b.begin())) return p;
  std::vector<unsigned char> idat;
  int w = 0, h = 0;
  bool ended = false;
  // A chunk is length, type, data and CRC: 12 bytes besides its n bytes of data.
  for (std::size_t at = 8; at + 12 <= b.size() && !ended;) {
    const std::size_t n = Be(b, at);
    if (at + 12 + n > b.size()) return p;
    const std::string type(b.begin() + long(at) + 4, b.begin() + long(at) + 8);
    const unsigned char* data = b.data() + at + 8;
    // The CRC covers type and data but not the length.
    if (crc32(crc32(0, b.data() + at + 4, 4), data, uInt(n)) != Be(b, at + 8 + n)) return p;
    if (type == "IHDR") {
      w = int(Be(b, at + 8));
      h = int(Be(b, at + 12));
      // Bit depth 8, colour type 6 (RGBA) and no interlacing.
      if (n != 13 || data[8] != 8 || data[9] != 6 || data[12] != 0) return p;
    } else if (type == "IDAT") {
      // The chunks together form one zlib stream, so they are joined before inflating.
      idat.insert(idat.end(), data, data + n);
    } else if (type == "IEND") {
      ended = true;
    }
    at += 12 + n;
  }
  const std::size_t stride = std::size_t(w) * 4;
  // Every row has a filter byte before its pixels: 129 bytes for 32 pixels.
  std::vector<unsigned char> raw((stride + 1) * std::size_t(h));
  uLongf size = uLongf(raw.size());
  // size goes in as the buffer's capacity and comes out as the bytes written, which must fill it
  // exactly.
  if (!ended || w <= 0 || h <= 0 || uncompress(raw.data(), &size, idat.data(), uLong(idat.size())) != Z_OK ||
      size != raw.size())
    return p;
  std::vector<unsigned char> rows(stride * std::size_t(h));
  for (int y = 0; y < h; ++y) {
    const unsigned char filter = raw[std::size_t(y) * (stride + 1)];
    const unsigned char* in = raw.data() + std::size_t(y) * (stride + 1) + 1;
    unsigned char* out = rows.data() + std::size_t(y) * stride;
    const unsigned char* above = y > 0 ? out - stride : nullptr;
    for (std::size_t x = 0; x < stride; ++x) {
      // Filters work per channel, so the left neighbour is 4 bytes back; neighbours outside the
      // picture count as 0.
      const int a = x >= 4 ? out[x - 4] : 0, up = above ? above[x] : 0;
      const int c = x >= 4 && above ? above[x - 4] : 0;
      int pred = 0;
      if (filter == 1) pred = a;
      if (filter == 2) pred = up;
      if (filter == 3) pred = (a + up) / 2;
      if (filter == 4) {
        // Paeth takes the neighbour nearest to a + up - c, ties going to a, then up: 10, 20 and 12
        // give q = 18, distances 8, 2 and 6, so up.
        const int q = a + up - c, pa = std::abs(q - a), pb = std::abs(q - up), pc = std::abs(q - c);
        pred = pa <= pb && pa <= pc ? a : pb <= pc ? up : c;
      }
      if (filter > 4) return p;
      // Sums wrap at 256: 200 + 100 is stored as 44.
      out[x] = static_cast<unsigned char>((in[x] + pred) & 0xff);
    }
  }
  p.width = w;
  p.height = h;
  for (std::size_t i = 0; i < rows.size(); i += 4) p.pixels.push_back({rows[i], rows[i + 1], rows[i + 2], rows[i + 3]});
  return p;
}
