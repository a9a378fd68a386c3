// The browser's SDL 1.2 as the game's code expects it: what emscripten's headers leave out
// or get wrong. Included ahead of every source of the web build (see cmake/web-sdl.cmake).
#pragma once
#include <SDL.h>

#ifdef __cplusplus
extern "C" {
#endif

// Emscripten implements SDL_GetKeyState but declares it in none of its headers; the game
// reads held keys through it as on the desktop.
Uint8* SDL_GetKeyState(int* numkeys);

// Emscripten's SDL_RWops pointers are integer ids into a JS table, not structs: SDL's own
// SDL_RWseek/SDL_RWread/SDL_RWclose macros call through struct members that are not there
// and trap. These take the id to the same file instead (sdl_compat.js).
int parvona_rw_seek(SDL_RWops* stream, int offset, int whence);
int parvona_rw_read(SDL_RWops* stream, void* buffer, int size, int count);
int parvona_rw_close(SDL_RWops* stream);

#ifdef __cplusplus
}
#endif

#undef SDL_RWseek
#undef SDL_RWtell
#undef SDL_RWread
#undef SDL_RWclose
#define SDL_RWseek(stream, offset, whence) parvona_rw_seek(stream, offset, whence)
#define SDL_RWtell(stream) parvona_rw_seek(stream, 0, RW_SEEK_CUR)
#define SDL_RWread(stream, buffer, size, count) parvona_rw_read(stream, buffer, size, count)
#define SDL_RWclose(stream) parvona_rw_close(stream)
