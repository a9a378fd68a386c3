// Header check that keeps damaged WAV files away from SDL_mixer's loader.
#include "formats/wav_check.h"

#include <cstring>

#include "formats/le_bytes.h"

namespace {

using namespace wav_encoding;

constexpr std::uint32_t FormatSize = 16;
constexpr std::uint32_t ExtensibleSize = 40;
constexpr std::uint32_t ExtensionSize = 22;
// Every sub-format of the standard kinds ends so; its first two bytes are a format tag.
constexpr std::uint8_t GuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                       0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

struct Chunk {
  const std::uint8_t* tag = nullptr;
  const std::uint8_t* body = nullptr;
  std::uint32_t length = 0;
};

// The next chunk at pos, or false when its header or body would pass the end
// of the file. With padded, a chunk of odd length is followed by a pad byte,
// as the format wants; SDL reads chunks back to back without one.
bool NextChunk(const std::uint8_t* bytes, std::size_t size, std::size_t& pos, Chunk& chunk, bool padded) {
  if (size - pos < 8) return false;
  chunk.tag = bytes + pos;
  chunk.length = Le32(bytes + pos + 4);
  if (chunk.length > size - pos - 8) return false;
  chunk.body = bytes + pos + 8;
  pos += 8 + std::size_t{chunk.length};
  if (padded && (chunk.length & 1u) && pos < size) ++pos;
  return true;
}

struct Walk {
  WavFault fault = WavFault::None;
  Chunk format;  // found even when the data is not
  Chunk data;
};

// SDL's walk: fact and LIST chunks may come first, then the format must.
Walk WalkLikeSdl(const std::uint8_t* bytes, std::size_t size) {
  Walk w;
  std::size_t pos = 12;
  Chunk chunk;
  do {
    if (!NextChunk(bytes, size, pos, chunk, false)) {
      w.fault = size - pos < 8 ? WavFault::NoFormat : WavFault::Chunk;
      return w;
    }
  } while (HasTag(chunk.tag, "fact") || HasTag(chunk.tag, "LIST"));
  if (!HasTag(chunk.tag, "fmt ")) {
    w.fault = WavFault::NoFormat;
    return w;
  }
  w.format = chunk;
  do {
    if (!NextChunk(bytes, size, pos, chunk, false)) {
      w.fault = size - pos < 8 ? WavFault::NoData : WavFault::Chunk;
      return w;
    }
  } while (!HasTag(chunk.tag, "data"));
  w.data = chunk;
  return w;
}

// The format's own walk: any chunks in any order, padded, the format before the data.
Walk WalkPadded(const std::uint8_t* bytes, std::size_t size) {
  Walk w;
  std::size_t pos = 12;
  Chunk chunk;
  for (;;) {
    if (!NextChunk(bytes, size, pos, chunk, true)) {
      w.fault = size - pos >= 8 ? WavFault::Chunk : w.format.tag ? WavFault::NoData : WavFault::NoFormat;
      return w;
    }
    if (HasTag(chunk.tag, "fmt ") && !w.format.tag) {
      w.format = chunk;
    } else if (HasTag(chunk.tag, "data")) {
      if (!w.format.tag) w.fault = WavFault::NoFormat;
      w.data = chunk;
      return w;
    }
  }
}

bool KnownBits(std::uint32_t encoding, std::uint32_t bits) {
  if (encoding == Float) return bits == 32;
  return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

WavFault CheckFormat(const Chunk& fmt, WaveFacts& facts) {
  // SDL reads the 16-byte PCM format record whatever length the chunk claims.
  if (fmt.length < FormatSize) return WavFault::TooShort;
  facts.encoding = Le16(fmt.body);
  facts.channels = Le16(fmt.body + 2);
  facts.rate = Le32(fmt.body + 4);
  const std::uint32_t byteRate = Le32(fmt.body + 8);
  facts.blockAlign = Le16(fmt.body + 12);
  facts.bits = Le16(fmt.body + 14);
  if (facts.encoding == Extensible) {
    facts.extensible = true;
    if (fmt.length < ExtensibleSize || Le16(fmt.body + 16) < ExtensionSize) return WavFault::Extension;
    if (std::memcmp(fmt.body + 26, GuidTail, sizeof GuidTail) != 0) return WavFault::Extension;
    facts.encoding = Le16(fmt.body + 24);
    // Samples of fewer valid bits sit in the high bits of their container.
    if (Le16(fmt.body + 18) > facts.bits) return WavFault::Bits;
  }
  // The ADPCM decoders of SDL 1.2 crash or allocate without bound on bad input.
  if (facts.encoding != Pcm && facts.encoding != Float) return WavFault::Encoding;
  if (facts.channels < 1 || facts.channels > 2) return WavFault::Channels;
  if (facts.rate < MinSoundRate || facts.rate > MaxSoundRate) return WavFault::Rate;
  if (!KnownBits(facts.encoding, facts.bits)) return WavFault::Bits;
  if (facts.blockAlign != facts.channels * facts.bits / 8) return WavFault::BlockAlign;
  if (byteRate != facts.rate * facts.blockAlign) return WavFault::ByteRate;
  return WavFault::None;
}

}  // namespace

WavFault CheckWaveHeader(const std::uint8_t* bytes, std::size_t size, WaveFacts* facts) {
  WaveFacts local;
  WaveFacts& f = facts ? *facts : local;
  f = WaveFacts{};
  if (size < 12) return WavFault::TooShort;
  if (!HasTag(bytes, "RIFF") || !HasTag(bytes + 8, "WAVE")) return WavFault::Riff;
  if (Le32(bytes + 4) > size - 8) return WavFault::Chunk;
  Walk walk = WalkLikeSdl(bytes, size);
  f.sdlFindsChunks = walk.fault == WavFault::None;
  if (!f.sdlFindsChunks) {
    // A file SDL cannot walk may still be a good one: it is rewritten then.
    const Walk padded = WalkPadded(bytes, size);
    if (padded.fault == WavFault::None) walk = padded;
  }
  if (walk.format.tag) {
    if (const WavFault fault = CheckFormat(walk.format, f); fault != WavFault::None) return fault;
  }
  if (walk.fault != WavFault::None) return walk.fault;
  f.dataOffset = static_cast<std::size_t>(walk.data.body - bytes);
  f.dataLength = walk.data.length;
  return WavFault::None;
}
