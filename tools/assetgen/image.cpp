// Pasting pictures together and writing them as 24-bit BMP files.
#include "image.h"

#include <fstream>

// Nothing is clipped: src must fit inside dst at (x, y), since At computes a plain index and too
// large an x would land in the next row.
void Paste(Image& dst, const Image& src, int x, int y) {
  for (int j = 0; j < src.height; ++j)
    for (int i = 0; i < src.width; ++i) dst.At(x + i, y + j) = src.At(i, j);
}

namespace {

// Lowest byte first, whatever the machine's own order: 54 in 4 bytes becomes 36 00 00 00 in hex.
void PutLe(std::vector<char>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xffu));
}

}  // namespace

bool WriteBmp(const std::string& path, const Image& image) {
  // BMP rows are padded to a multiple of 4 bytes: 35 pixels take 105 bytes, stored as 108.
  const std::uint32_t rowBytes = (std::uint32_t(image.width) * 3u + 3u) & ~3u;
  const std::uint32_t dataBytes = rowBytes * std::uint32_t(image.height);
  std::vector<char> out;
  out.reserve(54 + dataBytes);
  out.push_back('B');
  out.push_back('M');
  // The pixels start after 54 bytes: a 14-byte file header and a 40-byte info header.
  PutLe(out, 54 + dataBytes, 4);
  PutLe(out, 0, 4);
  PutLe(out, 54, 4);
  PutLe(out, 40, 4);  // BITMAPINFOHEADER
  PutLe(out, std::uint32_t(image.width), 4);
  PutLe(out, std::uint32_t(image.height), 4);
  PutLe(out, 1, 2);
  PutLe(out, 24, 2);
  PutLe(out, 0, 4);  // no compression
  PutLe(out, dataBytes, 4);
  PutLe(out, 2835, 4);  // 72 dpi
  PutLe(out, 2835, 4);
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  // A positive height in the header means the bottom row comes first.
  for (int y = image.height - 1; y >= 0; --y) {
    std::uint32_t written = 0;
    for (int x = 0; x < image.width; ++x) {
      const Rgb p = image.At(x, y);
      out.push_back(char(p.b));
      out.push_back(char(p.g));
      out.push_back(char(p.r));
      written += 3;
    }
    for (; written < rowBytes; ++written) out.push_back(0);
  }
  std::ofstream file(path, std::ios::binary);
  file.write(out.data(), std::streamsize(out.size()));
  return bool(file);
}
