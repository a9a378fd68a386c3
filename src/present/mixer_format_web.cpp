// The browser's mixer: Web Audio decodes and resamples every WAV itself, so effects reach it as they are.
#include "present/mixer_format.h"
#include "present/resample.h"

bool MixerFormat(SoundTarget& target) {
  target = {0, 0};
  return true;
}

// No effect is converted here, so no rate either: the browser's converter passes frames
// through at a ratio of 1 and refuses any other.
Resampler::Resampler(int channels, double ratio) : channels_(channels), ratio_(ratio) {}
Resampler::~Resampler() = default;
bool Resampler::Process(const float* in, long frames, bool, std::vector<float>& out) {
  if (ratio_ != 1.0 || channels_ < 1 || frames < 0) return false;
  out.insert(out.end(), in, in + frames * channels_);
  return true;
}
