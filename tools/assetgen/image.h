// RGB pictures as the game's bitmaps hold them, and their 24-bit BMP file form.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
  std::uint8_t r, g, b;
};

inline bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// The colour the game keys out of every sprite strip.
constexpr Rgb kMagenta{255, 0, 255};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // row-major, top row first
  Image(int w, int h, Rgb fill) : width(w), height(h), pixels(std::size_t(w) * std::size_t(h), fill) {}
  Rgb& At(int x, int y) { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
  Rgb At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

struct Rgba {
  std::uint8_t r, g, b, a;
};

// A picture with opacity, for icons; starts fully transparent.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;  // row-major, top row first
  RgbaImage(int w, int h) : width(w), height(h), pixels(std::size_t(w) * std::size_t(h), Rgba{0, 0, 0, 0}) {}
  Rgba& At(int x, int y) { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
  Rgba At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// Copies src into dst with its top-left corner at (x, y).
void Paste(Image& dst, const Image& src, int x, int y);

// Writes an uncompressed bottom-up 24-bit BMP; false when the file cannot be written.
bool WriteBmp(const std::string& path, const Image& image);

// Writes an 8-bit RGBA PNG, compressed by the generator itself so the bytes
// never depend on a library's version; false when the file cannot be written.
bool WritePng(const std::string& path, const RgbaImage& image);
