// The format the mixer plays: what SDL_mixer was granted when it opened.
#include "present/mixer_format.h"

#include <SDL_mixer.h>

bool MixerFormat(SoundTarget& target) {
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (!Mix_QuerySpec(&rate, &format, &channels)) return false;
  target = {static_cast<std::uint32_t>(rate), static_cast<std::uint32_t>(channels)};
  return true;
}
