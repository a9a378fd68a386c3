/* The SDL_mixer 1.2 calls this game makes: sampled effects on channels, no music. */
#ifndef PARVONA_SDL_MIXER_H
#define PARVONA_SDL_MIXER_H

#include "SDL.h"

/* Effects are loaded as Mix_Chunk samples and played on numbered channels over one opened audio
   device. The usual order is to open the audio, load the chunks, play them, then free them and
   close. Errors share SDL's own error text, since the Mix_ names for it are aliases. */
#define MIX_CHANNELS 8
#define MIX_DEFAULT_FREQUENCY 22050
#define MIX_DEFAULT_FORMAT AUDIO_S16SYS
#define MIX_DEFAULT_CHANNELS 2
#define MIX_MAX_VOLUME 128

typedef struct Mix_Chunk {
  int allocated;
  Uint8* abuf;
  /* Length of abuf in bytes, not in samples. */
  Uint32 alen;
  Uint8 volume;
} Mix_Chunk;

#define Mix_SetError SDL_SetError
#define Mix_GetError SDL_GetError
/* The 1 hands the opened stream over to the loader, so the caller has no handle left to close. */
#define Mix_LoadWAV(file) Mix_LoadWAV_RW(SDL_RWFromFile(file, "rb"), 1)
/* The -1 means no time limit in SDL_mixer's convention, so the chunk plays to the end of its
   loops. */
#define Mix_PlayChannel(channel, chunk, loops) Mix_PlayChannelTimed(channel, chunk, loops, -1)

#ifdef __cplusplus
extern "C" {
#endif

DECLSPEC int SDLCALL Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize);
DECLSPEC int SDLCALL Mix_AllocateChannels(int numchans);
DECLSPEC int SDLCALL Mix_QuerySpec(int* frequency, Uint16* format, int* channels);
DECLSPEC Mix_Chunk* SDLCALL Mix_LoadWAV_RW(SDL_RWops* src, int freesrc);
DECLSPEC void SDLCALL Mix_FreeChunk(Mix_Chunk* chunk);
DECLSPEC int SDLCALL Mix_PlayChannelTimed(int channel, Mix_Chunk* chunk, int loops, int ticks);
DECLSPEC int SDLCALL Mix_Volume(int channel, int volume);
DECLSPEC int SDLCALL Mix_VolumeChunk(Mix_Chunk* chunk, int volume);
DECLSPEC int SDLCALL Mix_HaltChannel(int channel);
DECLSPEC int SDLCALL Mix_Playing(int channel);
DECLSPEC void SDLCALL Mix_SetPostMix(void (*mix_func)(void* udata, Uint8* stream, int len), void* arg);
DECLSPEC void SDLCALL Mix_CloseAudio(void);

#ifdef __cplusplus
}
#endif

#endif
