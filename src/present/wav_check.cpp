// Header check that keeps damaged WAV files away from SDL_mixer's loader.
#include "present/wav_check.h"

#include "present/le_bytes.h"

namespace {

constexpr std::uint32_t PcmFormat = 1;
constexpr std::uint32_t FormatSize = 16;

struct Chunk {
  const std::uint8_t* tag;
  const std::uint8_t* body;
  std::uint32_t length;
};

// The next chunk at pos, or false when its header or body would pass the end
// of the file. SDL reads chunks back to back, with no pad byte after an odd
// length, and so does this walk: both see the same chunks.
bool NextChunk(const std::uint8_t* bytes, std::size_t size, std::size_t& pos, Chunk& chunk) {
  if (size - pos < 8) return false;
  chunk.tag = bytes + pos;
  chunk.length = Le32(bytes + pos + 4);
  if (chunk.length > size - pos - 8) return false;
  chunk.body = bytes + pos + 8;
  pos += 8 + std::size_t{chunk.length};
  return true;
}

WavFault CheckFormat(const Chunk& fmt) {
  // SDL reads the 16-byte PCM format record whatever length the chunk claims.
  if (fmt.length < FormatSize) return WavFault::TooShort;
  const std::uint32_t encoding = Le16(fmt.body);
  const std::uint32_t channels = Le16(fmt.body + 2);
  const std::uint32_t rate = Le32(fmt.body + 4);
  const std::uint32_t byteRate = Le32(fmt.body + 8);
  const std::uint32_t blockAlign = Le16(fmt.body + 12);
  const std::uint32_t bits = Le16(fmt.body + 14);
  // The ADPCM decoders of SDL 1.2 crash or allocate without bound on bad input.
  if (encoding != PcmFormat) return WavFault::Encoding;
  if (channels < 1 || channels > 2) return WavFault::Channels;
  // Rates far from the device's send SDL's rate converter into endless halving.
  if (rate < 8000 || rate > 48000) return WavFault::Rate;
  if (bits != 8 && bits != 16) return WavFault::Bits;
  if (blockAlign != channels * bits / 8) return WavFault::BlockAlign;
  if (byteRate != rate * blockAlign) return WavFault::ByteRate;
  return WavFault::None;
}

}  // namespace

WavFault CheckWaveHeader(const std::uint8_t* bytes, std::size_t size) {
  if (size < 12) return WavFault::TooShort;
  if (!HasTag(bytes, "RIFF") || !HasTag(bytes + 8, "WAVE")) return WavFault::Riff;
  if (Le32(bytes + 4) > size - 8) return WavFault::Chunk;
  std::size_t pos = 12;
  Chunk chunk{};
  // Like SDL: fact and LIST chunks may come first, then the format must.
  do {
    if (!NextChunk(bytes, size, pos, chunk)) return size - pos < 8 ? WavFault::NoFormat : WavFault::Chunk;
  } while (HasTag(chunk.tag, "fact") || HasTag(chunk.tag, "LIST"));
  if (!HasTag(chunk.tag, "fmt ")) return WavFault::NoFormat;
  if (const WavFault fault = CheckFormat(chunk); fault != WavFault::None) return fault;
  do {
    if (!NextChunk(bytes, size, pos, chunk)) return size - pos < 8 ? WavFault::NoData : WavFault::Chunk;
  } while (!HasTag(chunk.tag, "data"));
  return WavFault::None;
}
