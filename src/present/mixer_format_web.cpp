// The browser's mixer: Web Audio decodes and resamples every WAV itself, so effects reach it as they are.
#include "present/mixer_format.h"
#include "present/resample.h"

bool MixerFormat(SoundTarget& target) {
  target = {0, 0};
  return true;
}

// Never asked for, since no effect is converted here.
Resampler::Resampler(int channels, double ratio) : channels_(channels), ratio_(ratio) {}
Resampler::~Resampler() = default;
bool Resampler::Process(const float*, long, bool, std::vector<float>&) { return false; }
