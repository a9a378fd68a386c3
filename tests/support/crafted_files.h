// Small BMP and WAV files built byte by byte, and the damage done to them in tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A 4x2 bitmap whose top-left pixel is red and every other pixel blue.
// Depths 1, 4 and 8 carry a two-colour palette (blue, red); infoSize 12 is the
// OS/2 header, 40 the Windows one, 56/108/124 its longer versions.
struct BmpShape {
  int bitsPerPixel = 24;
  std::uint32_t infoSize = 40;
  bool topDown = false;
  bool bitfields = false;         // 16/32 bits: explicit masks (565 for 16 bits)
  std::uint32_t coloursUsed = 2;  // paletted depths only; 0 means "all"
};
std::string MakeBmp(const BmpShape& shape);

// A PCM WAV of a short ramp: 22050 Hz, mono, 16 bits unless asked otherwise.
// A 40-byte extensible format with another encoding keeps the standard sub-format GUID.
struct WavShape {
  int channels = 1;
  std::uint32_t rate = 22050;
  int bits = 16;
  std::uint32_t frames = 64;
  std::uint32_t formatLength = 16;  // 18 adds the (empty) extension size field
  bool listFirst = false;           // a LIST chunk before the format
  bool chunkBeforeData = false;     // an unknown chunk between format and data
  std::uint32_t encoding = 1;       // 1 integer PCM, 3 float
  bool extensible = false;          // the 40-byte extensible format, encoding as its sub-format
  bool paddedChunkFirst = false;    // a 3-byte chunk and its pad byte before the format
};
std::string MakeWav(const WavShape& shape);

// Little-endian fields patched into a file in place.
void Put16(std::string& file, std::size_t at, std::uint32_t value);
void Put32(std::string& file, std::size_t at, std::uint32_t value);

// Offsets of the fields the damaged cases change.
namespace bmp_at {
constexpr std::size_t PixelOffset = 10, InfoSize = 14, Width = 18, Height = 22, Planes = 26, BitsPerPixel = 28,
                      Compression = 30, ColoursUsed = 46, Masks = 54;
}
// For a WAV made by MakeWav without a leading LIST chunk.
namespace wav_at {
constexpr std::size_t RiffSize = 4, FormatLength = 16, Encoding = 20, Channels = 22, Rate = 24, ByteRate = 28,
                      BlockAlign = 32, Bits = 34, DataTag = 36, DataLength = 40;
}

// The header damage that crashes SDL 1.2's loaders, applied to a real file of the game.
std::string WithHeight(std::string bmp, std::uint32_t height);
std::string WithChannels(std::string wav, std::uint32_t channels);
std::string WithRate(std::string wav, std::uint32_t rate);
std::string AsImaAdpcm(std::string wav);

// One way a data file can be spoilt: removed, or its bytes replaced by apply's.
struct Damage {
  const char* name;
  bool remove;
  std::string (*apply)(const std::string& original);
};
// Missing, empty, truncated, garbage, then the crafted headers of each kind.
const std::vector<Damage>& BitmapDamage();
const std::vector<Damage>& WaveDamage();
