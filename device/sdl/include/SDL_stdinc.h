/* Integer types and helpers with SDL 1.2's names and sizes. */
#ifndef PARVONA_SDL_STDINC_H
#define PARVONA_SDL_STDINC_H

#include <stddef.h>
#include <stdint.h>

typedef uint8_t Uint8;
typedef int8_t Sint8;
typedef uint16_t Uint16;
typedef int16_t Sint16;
typedef uint32_t Uint32;
typedef int32_t Sint32;
typedef uint64_t Uint64;
typedef int64_t Sint64;

typedef enum { SDL_FALSE = 0, SDL_TRUE = 1 } SDL_bool;

/* SDL 1.2 checks that enums are int-sized; so does this backend. */
typedef enum { DUMMY_ENUM_VALUE } SDL_DUMMY_ENUM;
typedef char SDL_dummy_enum[(sizeof(SDL_DUMMY_ENUM) == sizeof(int)) ? 1 : -1];

#define SDLCALL
#define DECLSPEC

#ifdef __cplusplus
extern "C" {
#endif

DECLSPEC char* SDLCALL SDL_GetError(void);
DECLSPEC void SDLCALL SDL_SetError(const char* fmt, ...);
DECLSPEC void SDLCALL SDL_ClearError(void);

#ifdef __cplusplus
}
#endif

#endif
