// Header check that keeps damaged WAV files away from SDL_mixer's loader.
#pragma once
#include <cstddef>
#include <cstdint>

// Why a file was turned away; None when SDL_mixer may load it.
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
};

// Checks a whole WAV file held in memory, walking its chunks the way SDL 1.2's
// loader does: only plain PCM, 1 or 2 channels, 8000..48000 Hz, 8 or 16 bits,
// and every chunk inside the file.
WavFault CheckWaveHeader(const std::uint8_t* bytes, std::size_t size);
