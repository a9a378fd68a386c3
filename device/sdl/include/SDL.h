/* The SDL 1.2 calls this game makes, served by its own small backend. */
#ifndef PARVONA_SDL_H
#define PARVONA_SDL_H

#include "SDL_audio.h"
#include "SDL_events.h"
#include "SDL_rwops.h"
#include "SDL_stdinc.h"
#include "SDL_video.h"

/* Subsystem bits to be joined with | and passed to the init and quit calls below.
   SDL_INIT_EVERYTHING covers the low 16 bits, so it includes timer, audio, video and joystick but
   not SDL_INIT_NOPARACHUTE, which lies above them. */
#define SDL_INIT_TIMER 0x00000001
#define SDL_INIT_AUDIO 0x00000010
#define SDL_INIT_VIDEO 0x00000020
#define SDL_INIT_JOYSTICK 0x00000200
#define SDL_INIT_NOPARACHUTE 0x00100000
#define SDL_INIT_EVERYTHING 0x0000FFFF

#define SDL_MAJOR_VERSION 1
#define SDL_MINOR_VERSION 2
#define SDL_PATCHLEVEL 15

#ifdef __cplusplus
extern "C" {
#endif

DECLSPEC int SDLCALL SDL_Init(Uint32 flags);
DECLSPEC int SDLCALL SDL_InitSubSystem(Uint32 flags);
DECLSPEC void SDLCALL SDL_QuitSubSystem(Uint32 flags);
DECLSPEC Uint32 SDLCALL SDL_WasInit(Uint32 flags);
DECLSPEC void SDLCALL SDL_Quit(void);
/* Milliseconds in 32 bits wrap after about 49 days; unsigned subtraction of two readings still
   gives the elapsed time across a wrap. */
DECLSPEC Uint32 SDLCALL SDL_GetTicks(void);
DECLSPEC void SDLCALL SDL_Delay(Uint32 ms);

#ifdef __cplusplus
}
#endif

#endif
