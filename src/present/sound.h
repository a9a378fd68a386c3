// The sound effects on one effect channel, and the volume keys' steps.
#pragma once
#include <cstddef>
#include <cstdint>

#include "assets/sounds.h"

struct Mix_Chunk;
// One loaded effect per SoundId; empty where its file did not load.
extern Mix_Chunk* SoundBank[SoundCount];

int SoundStart();
// One effect from its file, or from the whole file already in memory (copied
// by the mixer); null when it did not load. The device must be open.
Mix_Chunk* LoadSound(const char* path);
Mix_Chunk* LoadSoundFromMemory(const std::uint8_t* bytes, std::size_t size);
void SoundShutdown();
void PlaySound(SoundId id);
// Plays every effect whose row names this moment (a Cue bit), in the table's order.
void PlayCue(unsigned cue);
void VolumeUp();
void VolumeDown();
// Two setters on purpose: start-up plays the channels at 80 while the level the
// volume keys step from stays at 40, so the first key press jumps to 80 or 0.
void SetMasterVolume(int level);
void SetChannelVolume(int level);
int MasterVolume();
// Closes sound if open and forgets the level and the hook: the state of a fresh process.
void ResetSound();

// Called with every requested effect, whether or not audio is open (for the
// trace tool and tests); null for none.
void SetPlaySoundHook(void (*hook)(SoundId id));
