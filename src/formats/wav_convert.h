// Sounds SDL 1.2 cannot play right, converted in memory to 16-bit PCM at the mixer's rate.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/wav_check.h"

// The format the mixer was opened with: effects are converted to its rate, and
// to mono or stereo as it plays (SDL widens stereo itself where it has more).
// A rate of 0: the mixer converts every kind itself, nothing is converted here.
struct SoundTarget {
  std::uint32_t rate = 0;
  std::uint32_t channels = 0;
};

struct PreparedSound {
  WavFault fault = WavFault::None;
  WaveFacts facts;  // of the file as given
  bool converted = false;
  std::vector<std::uint8_t> bytes;  // what SDL gets when converted
  std::uint32_t outChannels = 0;    // of the converted file
};

// True when SDL plays the file right as it is: 8- or 16-bit PCM in chunks SDL
// finds, at a rate SDL converts exactly (it halves or doubles only).
bool SdlPlaysAsIs(const WaveFacts& facts, SoundTarget target);

// Checks a whole WAV file held in memory and converts it when SDL would not
// play it right; the converted file is no larger than the data file limit.
PreparedSound PrepareSound(const std::uint8_t* bytes, std::size_t size, SoundTarget target);
