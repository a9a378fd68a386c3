// Header check that keeps damaged WAV files away from SDL_mixer's loader.
#pragma once
#include <cstddef>
#include <cstdint>

// Why a file was turned away; None when the game can load it.
enum class WavFault {
  None,
  TooShort,
  Riff,
  Chunk,
  NoFormat,
  Encoding,
  Channels,
  Rate,
  Bits,
  BlockAlign,
  ByteRate,
  NoData,
  Extension,  // an extensible format whose extension is cut short or not a known kind
  TooLarge,   // the file, or the sound once converted, is above the data file limit
};

// Format tags.
namespace wav_encoding {
constexpr std::uint32_t Pcm = 1, Float = 3, Extensible = 0xFFFE;
}

// The sample rates the game takes, converted or not.
constexpr std::uint32_t MinSoundRate = 8000, MaxSoundRate = 192000;

// What a header says, as far as it could be read.
struct WaveFacts {
  std::uint32_t encoding = 0;  // the format tag; for an extensible file, its sub-format's
  bool extensible = false;
  std::uint32_t channels = 0;
  std::uint32_t rate = 0;
  std::uint32_t bits = 0;  // per sample, as stored
  std::uint32_t blockAlign = 0;
  std::size_t dataOffset = 0;  // where the samples start in the file
  std::size_t dataLength = 0;
  // SDL 1.2's own walk through the chunks finds this format and these samples
  // (it allows only fact and LIST chunks before the format, and ignores the
  // pad byte after a chunk of odd length).
  bool sdlFindsChunks = false;
};

// Checks a whole WAV file held in memory: integer PCM of 8, 16, 24 or 32 bits
// or 32-bit float, plain or extensible, 1 or 2 channels, MinSoundRate to
// MaxSoundRate, every chunk inside the file. Fills facts when given.
WavFault CheckWaveHeader(const std::uint8_t* bytes, std::size_t size, WaveFacts* facts = nullptr);
