/* Reading files and memory through SDL 1.2's SDL_RWops record. */
#ifndef PARVONA_SDL_RWOPS_H
#define PARVONA_SDL_RWOPS_H

#include <stdio.h>

#include "SDL_stdinc.h"

/* A stream is a record of function pointers plus private state, so loaders can read a file or a
   block of memory through the same calls. The SDL_RW macros dispatch through those pointers and
   pass the record itself as context. */
typedef struct SDL_RWops {
  int(SDLCALL* seek)(struct SDL_RWops* context, int offset, int whence);
  int(SDLCALL* read)(struct SDL_RWops* context, void* ptr, int size, int maxnum);
  int(SDLCALL* write)(struct SDL_RWops* context, const void* ptr, int size, int num);
  int(SDLCALL* close)(struct SDL_RWops* context);
  Uint32 type;
  /* Only one arm is in use for a given stream, namely the one its own functions expect: a FILE for
     stdio, or start, position and end pointers for memory. */
  union {
    struct {
      int autoclose;
      FILE* fp;
    } stdio;
    struct {
      Uint8* base;
      Uint8* here;
      Uint8* stop;
    } mem;
    struct {
      void* data1;
    } unknown;
  } hidden;
} SDL_RWops;

#define RW_SEEK_SET 0
#define RW_SEEK_CUR 1
#define RW_SEEK_END 2

/* These macros expand ctx twice, so an argument with side effects would run them twice. */
#define SDL_RWseek(ctx, offset, whence) (ctx)->seek(ctx, offset, whence)
/* A seek of zero bytes from the current place moves nothing and returns the position. */
#define SDL_RWtell(ctx) (ctx)->seek(ctx, 0, RW_SEEK_CUR)
#define SDL_RWread(ctx, ptr, size, n) (ctx)->read(ctx, ptr, size, n)
#define SDL_RWwrite(ctx, ptr, size, n) (ctx)->write(ctx, ptr, size, n)
#define SDL_RWclose(ctx) (ctx)->close(ctx)

#ifdef __cplusplus
extern "C" {
#endif

DECLSPEC SDL_RWops* SDLCALL SDL_RWFromFile(const char* file, const char* mode);
DECLSPEC SDL_RWops* SDLCALL SDL_RWFromMem(void* mem, int size);
DECLSPEC SDL_RWops* SDLCALL SDL_RWFromConstMem(const void* mem, int size);
DECLSPEC SDL_RWops* SDLCALL SDL_AllocRW(void);
DECLSPEC void SDLCALL SDL_FreeRW(SDL_RWops* area);
DECLSPEC Uint16 SDLCALL SDL_ReadLE16(SDL_RWops* src);
DECLSPEC Uint32 SDLCALL SDL_ReadLE32(SDL_RWops* src);

#ifdef __cplusplus
}
#endif

#endif
