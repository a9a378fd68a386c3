// Arbitrary bytes through the game's sound loading path (check, conversion), then played on the effect channel.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstdlib>

#include "present/sound.h"
#include "formats/wav_convert.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The mixer converts each effect to the device's format as it loads it.
  if (SDL_Init(SDL_INIT_AUDIO) != 0) abort();
  if (Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 128) < 0) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A device that grants other than asked: conversion to stereo at another rate.
  PrepareSound(data, size, {44100, 2});
  Mix_Chunk* chunk = LoadSoundFromMemory(data, size);
  if (chunk) {
    Mix_PlayChannelTimed(1, chunk, 0, -1);
    Mix_FreeChunk(chunk);
  }
  return 0;
}
