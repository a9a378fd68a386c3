// The browser's mixer: Web Audio decodes and resamples every WAV itself, so effects reach it as they are.
#include "present/mixer_format.h"

bool MixerFormat(SoundTarget& target) {
  target = {0, 0};
  return true;
}
