// The six sound effects on one effect channel, and the volume keys' steps.
#pragma once

enum SoundId : int { ModeSwitch = 0, PointScored = 1, MatchOver = 2, HeaderHit = 3, Fault = 4, GameStart = 5 };

constexpr int SoundCount = 6;

struct Mix_Chunk;
// One loaded effect per SoundId; empty where its file did not load.
extern Mix_Chunk* SoundBank[SoundCount];

int SoundStart();
void SoundShutdown();
void PlaySound(SoundId id);
void VolumeUp();
void VolumeDown();
void SetMasterVolume(int level);
void SetChannelVolume(int level);
int MasterVolume();

// Called with every requested effect, whether or not audio is open (for the
// trace tool and tests); null for none.
void SetPlaySoundHook(void (*hook)(SoundId id));
