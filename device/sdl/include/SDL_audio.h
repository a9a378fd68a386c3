/* The audio device record and sample formats of SDL 1.2. */
#ifndef PARVONA_SDL_AUDIO_H
#define PARVONA_SDL_AUDIO_H

#include "SDL_rwops.h"
#include "SDL_stdinc.h"

/* A program describes the sound it wants in this record and SDL_OpenAudio keeps a copy, adjusts it
   and reports the result through obtained when that is not null. The driver's thread then calls
   the callback under the audio lock, so data shared with it must be changed between SDL_LockAudio
   and SDL_UnlockAudio. Playback starts paused until SDL_PauseAudio(0). */
typedef struct SDL_AudioSpec {
  int freq;
  Uint16 format;
  Uint8 channels;
  Uint8 silence;
  Uint16 samples;
  Uint16 padding;
  /* Bytes in one buffer, computed on opening: 2 channels of 1024 samples at 2 bytes each give
     4096. */
  Uint32 size;
  void(SDLCALL* callback)(void* userdata, Uint8* stream, int len);
  void* userdata;
} SDL_AudioSpec;

/* The low byte is the sample's width in bits, 0x8000 marks signed and 0x1000 big-endian: 0x9010 is
   signed, 16-bit, big-endian. */
#define AUDIO_U8 0x0008
#define AUDIO_S8 0x8008
#define AUDIO_U16LSB 0x0010
#define AUDIO_S16LSB 0x8010
#define AUDIO_U16MSB 0x1010
#define AUDIO_S16MSB 0x9010
#define AUDIO_U16 AUDIO_U16LSB
#define AUDIO_S16 AUDIO_S16LSB
/* Every machine this game runs on is little-endian. */
#define AUDIO_U16SYS AUDIO_U16LSB
#define AUDIO_S16SYS AUDIO_S16LSB

/* Full volume: SDL_MixAudio computes sample * volume / 128, so 64 halves a sample. */
#define SDL_MIX_MAXVOLUME 128

#ifdef __cplusplus
extern "C" {
#endif

DECLSPEC int SDLCALL SDL_OpenAudio(SDL_AudioSpec* desired, SDL_AudioSpec* obtained);
DECLSPEC void SDLCALL SDL_PauseAudio(int pause_on);
DECLSPEC void SDLCALL SDL_LockAudio(void);
DECLSPEC void SDLCALL SDL_UnlockAudio(void);
DECLSPEC void SDLCALL SDL_CloseAudio(void);
DECLSPEC SDL_AudioSpec* SDLCALL SDL_LoadWAV_RW(SDL_RWops* src, int freesrc, SDL_AudioSpec* spec, Uint8** audio_buf,
                                               Uint32* audio_len);
DECLSPEC void SDLCALL SDL_FreeWAV(Uint8* audio_buf);
DECLSPEC void SDLCALL SDL_MixAudio(Uint8* dst, const Uint8* src, Uint32 len, int volume);

#ifdef __cplusplus
}
#endif

#endif
