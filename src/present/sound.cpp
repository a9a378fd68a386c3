// The sound effects on one effect channel, and the volume keys' steps.
#include "present/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <vector>

#include "present/alsa_quiet.h"
#include "present/data_file.h"
#include "present/mixer_format.h"
#include "present/settings.h"

namespace {

constexpr int EffectChannel = 1;

int masterVolume = 0;
bool audioOpen = false;
void (*playHook)(SoundId) = nullptr;

}  // namespace

Mix_Chunk* SoundBank[SoundCount] = {};

Mix_Chunk* LoadSound(const char* path) {
  std::vector<std::uint8_t> bytes;
  if (!ReadDataFile(path, bytes)) return nullptr;
  return LoadSoundFromMemory(bytes.data(), bytes.size());
}

Mix_Chunk* LoadSoundFromMemory(const std::uint8_t* bytes, std::size_t size) {
  SoundTarget target;
  if (!MixerFormat(target)) return nullptr;
  // SDL_mixer crashes on some damaged headers: such a file stays silent. A
  // file SDL plays right reaches it as it is; others are converted first.
  const PreparedSound prepared = PrepareSound(bytes, size, target);
  if (prepared.fault != WavFault::None) return nullptr;
  if (prepared.converted) {
    bytes = prepared.bytes.data();
    size = prepared.bytes.size();
  }
  return Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes, static_cast<int>(size)), 1);
}

int SoundStart() {
  QuietAlsaErrors();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == -1) return 1;
  if (Mix_OpenAudio(MixerRate, AUDIO_S16SYS, MixerChannels, MixerBufferFrames) < 0) return 1;
  audioOpen = true;
  for (int id = 0; id < SoundCount; ++id) SoundBank[id] = LoadSound(SoundFiles[id].path);
  SetMasterVolume(40);
  return 0;
}

void SoundShutdown() {
  if (!audioOpen) return;
  for (Mix_Chunk*& chunk : SoundBank) {
    if (chunk) Mix_FreeChunk(chunk);
    chunk = nullptr;
  }
  Mix_CloseAudio();
  audioOpen = false;
}

void PlaySound(SoundId id) {
  if (playHook) playHook(id);
  const int slot = static_cast<int>(id);
  if (!audioOpen || slot < 0 || slot >= SoundCount || !SoundBank[slot]) return;
  Mix_PlayChannelTimed(EffectChannel, SoundBank[slot], 0, -1);
}

void PlayCue(unsigned cue) {
  for (int id = 0; id < SoundCount; ++id)
    if (SoundFiles[id].cues & cue) PlaySound(static_cast<SoundId>(id));
}

void SetMasterVolume(int level) {
  masterVolume = level;
  if (audioOpen) Mix_Volume(-1, masterVolume);
}

void SetChannelVolume(int level) {
  if (audioOpen) Mix_Volume(-1, level);
}

// Only the keys' levels are the player's choice, kept for the next run.
void VolumeUp() {
  SetMasterVolume(masterVolume > 119 ? 120 : masterVolume + 40);
  RememberVolume(masterVolume);
}

void VolumeDown() {
  SetMasterVolume(masterVolume <= 11 ? 0 : masterVolume - 40);
  RememberVolume(masterVolume);
}

int MasterVolume() { return masterVolume; }

void SetPlaySoundHook(void (*hook)(SoundId id)) { playHook = hook; }

void ResetSound() {
  SoundShutdown();
  masterVolume = 0;
  playHook = nullptr;
}
