// Small BMP and WAV files built byte by byte, and the damage done to them in tests.
#include "support/crafted_files.h"

#include <vector>

// Builds small BMP and WAV files as byte strings from a shape, and lists ways to spoil a file.
// Numbers go in little-endian through Put16 and Put32, which overwrite bytes that must already
// exist; the Append helpers make room first and then call them. MakeBmp and MakeWav put the
// leading header together last, because its sizes and offsets depend on the parts behind it. The
// damage tables wrap the patching functions, which work on a copy at fixed offsets.
void Put16(std::string& file, std::size_t at, std::uint32_t value) {
  file[at] = static_cast<char>(value & 0xFF);
  file[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Low half first: 0x00FF0000 is stored as 00 00 FF 00. The indexing is unchecked, so at + 4 must
// not exceed the file's size.
void Put32(std::string& file, std::size_t at, std::uint32_t value) {
  Put16(file, at, value & 0xFFFF);
  Put16(file, at + 2, value >> 16);
}

namespace {

void Append16(std::string& s, std::uint32_t v) {
  s.append(2, '\0');
  Put16(s, s.size() - 2, v);
}

void Append32(std::string& s, std::uint32_t v) {
  s.append(4, '\0');
  Put32(s, s.size() - 4, v);
}

// One row of the bitmap, padded to four bytes; red marks the first pixel.
std::string Row(const BmpShape& shape, bool redFirst) {
  const int w = 4;
  const int bpp = shape.bitsPerPixel;
  // Bits rounded up to whole 32-bit words: (96 + 31) / 32 * 4 = 12 bytes at 24 bits, 35 / 32 * 4 =
  // 4 at 1 bit.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>((w * bpp + 31) / 32 * 4), 0);
  for (int x = 0; x < w; ++x) {
    const bool red = redFirst && x == 0;
    // The leftmost pixel takes the highest bits of its byte, so index 1 at x = 0 sets 0x80 at 1
    // bit and 0x10 at 4 bits. Blue is index 0, already there.
    if (bpp < 8) {
      if (red) bytes[static_cast<std::size_t>(x * bpp / 8)] |= static_cast<std::uint8_t>(1 << (8 - bpp - x * bpp % 8));
    } else if (bpp == 8) {
      bytes[static_cast<std::size_t>(x)] = red ? 1 : 0;
    } else if (bpp == 16) {
      // Without masks a 16-bit pixel is 5-5-5 with red at 0x7C00; the masks MakeBmp writes move
      // red to 0xF800. Blue is the low five bits either way.
      const std::uint32_t v = shape.bitfields ? (red ? 0xF800 : 0x001F) : (red ? 0x7C00 : 0x001F);
      bytes[static_cast<std::size_t>(2 * x)] = static_cast<std::uint8_t>(v & 0xFF);
      bytes[static_cast<std::size_t>(2 * x + 1)] = static_cast<std::uint8_t>(v >> 8);
    } else {
      const std::size_t at = static_cast<std::size_t>(x * bpp / 8);
      bytes[at] = red ? 0 : 255;      // blue
      bytes[at + 2] = red ? 255 : 0;  // red
    }
  }
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

std::string MakeBmp(const BmpShape& shape) {
  const int bpp = shape.bitsPerPixel;
  const bool os2 = shape.infoSize == 12;
  const bool masks = shape.bitfields;
  std::string info;
  Append32(info, shape.infoSize);
  // The 12-byte header has 16-bit sizes and ends after the depth, with no field for compression or
  // colours used.
  if (os2) {
    Append16(info, 4);
    Append16(info, 2);
    Append16(info, 1);
    Append16(info, static_cast<std::uint32_t>(bpp));
  } else {
    Append32(info, 4);
    Append32(info, shape.topDown ? static_cast<std::uint32_t>(-2) : 2u);
    Append16(info, 1);
    Append16(info, static_cast<std::uint32_t>(bpp));
    Append32(info, masks ? 3u : 0u);
    Append32(info, 0);
    Append32(info, 2835);
    Append32(info, 2835);
    Append32(info, bpp <= 8 ? shape.coloursUsed : 0u);
    Append32(info, 0);
  }
  // The masks sit right after the first 40 bytes whether the header is 40
  // bytes long (then they follow it) or longer (then they are part of it).
  std::string maskBytes;
  if (masks) {
    Append32(maskBytes, bpp == 16 ? 0xF800 : 0x00FF0000);
    Append32(maskBytes, bpp == 16 ? 0x07E0 : 0x0000FF00);
    Append32(maskBytes, bpp == 16 ? 0x001F : 0x000000FF);
  }
  // With infoSize 56 the masks take the header from 40 to 52 bytes and zeros fill it to 56.
  // Clearing maskBytes keeps them from being written and counted a second time.
  if (shape.infoSize > 40) {
    info += maskBytes;
    info.resize(shape.infoSize, '\0');
    maskBytes.clear();
  }
  std::string palette;
  if (bpp <= 8) {
    const std::uint32_t count = shape.coloursUsed ? shape.coloursUsed : 1u << bpp;
    for (std::uint32_t i = 0; i < count; ++i) {
      // The explicit length keeps the zero bytes, at which a plain literal would end.
      palette += i == 1 ? std::string("\0\0\xFF", 3) : std::string("\xFF\0\0", 3);  // B, G, R
      if (!os2) palette += '\0';
    }
  }
  const std::string top = Row(shape, true), bottom = Row(shape, false);
  const std::string pixels = shape.topDown ? top + bottom : bottom + top;
  std::string file = "BM";
  // The file header takes 14 bytes. The default shape gives 14 + 40 = 54, and two rows of 12 bytes
  // make the file 78 long.
  const std::uint32_t offset = static_cast<std::uint32_t>(14 + info.size() + maskBytes.size() + palette.size());
  Append32(file, offset + static_cast<std::uint32_t>(pixels.size()));
  Append32(file, 0);
  Append32(file, offset);
  return file + info + maskBytes + palette + pixels;
}

std::string MakeWav(const WavShape& shape) {
  const std::uint32_t align = static_cast<std::uint32_t>(shape.channels * shape.bits / 8);
  std::string fmt = "fmt ";
  Append32(fmt, shape.extensible ? 40 : shape.formatLength);
  Append16(fmt, shape.extensible ? 0xFFFE : shape.encoding);
  Append16(fmt, static_cast<std::uint32_t>(shape.channels));
  Append32(fmt, shape.rate);
  Append32(fmt, shape.rate * align);
  Append16(fmt, align);
  Append16(fmt, static_cast<std::uint32_t>(shape.bits));
  if (shape.extensible) {
    // Counts the bytes after this field: 2 + 4 + 16, the last being the sub-format that begins
    // with the encoding.
    Append16(fmt, 22);
    Append16(fmt, static_cast<std::uint32_t>(shape.bits));
    Append32(fmt, 0);
    Append16(fmt, shape.encoding);
    fmt += std::string("\0\0\0\0\x10\0\x80\0\0\xAA\0\x38\x9B\x71", 14);
  } else if (shape.formatLength > 16) {
    fmt.append(shape.formatLength - 16, '\0');
  }
  std::string data = "data";
  Append32(data, shape.frames * align);
  // The cast keeps the low eight bits, so the ramp wraps: byte 37 is 259 - 256 = 3.
  for (std::uint32_t i = 0; i < shape.frames * align; ++i) data += static_cast<char>(i * 7);
  std::string body = "WAVE";
  if (shape.listFirst) body += std::string("LIST\4\0\0\0INFO", 12);
  if (shape.paddedChunkFirst) body += std::string("junk\3\0\0\0abc\0", 12);
  body += fmt;
  if (shape.chunkBeforeData) body += std::string("junk\3\0\0\0abc", 11);
  body += data;
  std::string file = "RIFF";
  // The RIFF size leaves out the tag and itself: by default 4 + 24 + 136 = 164, in a file of 172.
  Append32(file, static_cast<std::uint32_t>(body.size()));
  return file + body;
}

std::string WithHeight(std::string bmp, std::uint32_t height) {
  Put32(bmp, bmp_at::Height, height);
  return bmp;
}

std::string WithChannels(std::string wav, std::uint32_t channels) {
  Put16(wav, wav_at::Channels, channels);
  return wav;
}

std::string WithRate(std::string wav, std::uint32_t rate) {
  Put32(wav, wav_at::Rate, rate);
  return wav;
}

// What an IMA-ADPCM encoder writes, with the block sizes chosen so that SDL's
// decoder would size its output at 64 Ki samples for every byte of data: a
// 20-byte format (format 0x11, one byte a block, 4 bits a sample, extension
// holding 65535 samples a block) in place of a 16-byte PCM one.
std::string AsImaAdpcm(std::string wav) {
  std::string fmt = "fmt ";
  Append32(fmt, 20);
  Append16(fmt, 0x11);
  fmt += wav.substr(wav_at::Channels, 2);
  fmt += wav.substr(wav_at::Rate, 4);
  fmt += wav.substr(wav_at::Rate, 4);
  Append16(fmt, 1);
  Append16(fmt, 4);
  Append16(fmt, 2);
  Append16(fmt, 0xFFFF);
  // Bytes 12 to 35, the old format chunk, make way for one of 28 bytes, so the file grows by 4 and
  // its RIFF size must follow. This holds only when that chunk comes first and data follows at
  // once.
  std::string file = wav.substr(0, 12) + fmt + wav.substr(wav_at::DataTag);
  Put32(file, wav_at::RiffSize, static_cast<std::uint32_t>(file.size() - 8));
  return file;
}

namespace {

std::string Empty(const std::string&) { return {}; }
std::string Truncated(const std::string& f) { return f.substr(0, f.size() / 2); }
// The same length of bytes from a fixed generator, so every run tries the same.
std::string Garbage(const std::string& f) {
  std::string out(f.size(), '\0');
  std::uint32_t state = 0x2545F491u;
  for (char& c : out) {
    state = state * 1664525u + 1013904223u;
    // The top byte is used because the low bits of such a generator repeat after short periods.
    c = static_cast<char>(state >> 24);
  }
  return out;
}

// A null apply goes with remove = true, so remove has to be looked at before apply is called.
const std::vector<Damage> commonDamage = {
    {"missing", true, nullptr},
    {"empty", false, Empty},
    {"truncated", false, Truncated},
    {"garbage", false, Garbage},
};

std::vector<Damage> With(std::vector<Damage> crafted) {
  crafted.insert(crafted.begin(), commonDamage.begin(), commonDamage.end());
  return crafted;
}

}  // namespace

// The table is built on the first call from commonDamage, which must be initialised by then.
// 0x80000000 is INT_MIN when read as a signed 32-bit height.
const std::vector<Damage>& BitmapDamage() {
  static const std::vector<Damage> all =
      With({{"height INT_MIN", false, [](const std::string& f) { return WithHeight(f, 0x80000000u); }}});
  return all;
}

const std::vector<Damage>& WaveDamage() {
  static const std::vector<Damage> all = With({
      {"0 channels", false, [](const std::string& f) { return WithChannels(f, 0); }},
      {"rate 0", false, [](const std::string& f) { return WithRate(f, 0); }},
      {"rate 1", false, [](const std::string& f) { return WithRate(f, 1); }},
      {"rate 0x7fffffff", false, [](const std::string& f) { return WithRate(f, 0x7fffffffu); }},
      {"IMA-ADPCM", false, [](const std::string& f) { return AsImaAdpcm(f); }},
  });
  return all;
}
