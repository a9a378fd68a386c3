/* Surfaces, pixel formats, blits and the video mode, with SDL 1.2's records and flags. */
#ifndef PARVONA_SDL_VIDEO_H
#define PARVONA_SDL_VIDEO_H

#include "SDL_rwops.h"
#include "SDL_stdinc.h"

/* Pictures are held as SDL_Surface records, each pairing a block of pixels with the
   SDL_PixelFormat that explains them. Colours pass through SDL_MapRGB to become pixel values for a
   given format, blits copy between surfaces within a clip rectangle, and the surface from
   SDL_SetVideoMode is the one shown by SDL_Flip or SDL_UpdateRect. Fields and flag bits keep SDL
   1.2's layout, since game code reads them directly. */
#define SDL_ALPHA_OPAQUE 255
#define SDL_ALPHA_TRANSPARENT 0

typedef struct SDL_Rect {
  /* Signed positions let a rectangle begin left of or above a surface; the sizes are unsigned and
     cannot be negative. */
  Sint16 x, y;
  Uint16 w, h;
} SDL_Rect;

typedef struct SDL_Color {
  Uint8 r;
  Uint8 g;
  Uint8 b;
  Uint8 unused;
} SDL_Color;
#define SDL_Colour SDL_Color

typedef struct SDL_Palette {
  int ncolors;
  SDL_Color* colors;
} SDL_Palette;

typedef struct SDL_PixelFormat {
  /* Used by indexed formats, whose pixels are positions in this table; direct-colour formats use
     the masks and shifts below. */
  SDL_Palette* palette;
  Uint8 BitsPerPixel;
  Uint8 BytesPerPixel;
  /* Loss is the number of low bits dropped from an 8-bit component and shift is where the rest is
     placed. In a 5-6-5 format with red on top, Rloss is 3 and Rshift 11, so red 255 becomes 31 <<
     11, or 0xF800. */
  Uint8 Rloss;
  Uint8 Gloss;
  Uint8 Bloss;
  Uint8 Aloss;
  Uint8 Rshift;
  Uint8 Gshift;
  Uint8 Bshift;
  Uint8 Ashift;
  Uint32 Rmask;
  Uint32 Gmask;
  Uint32 Bmask;
  Uint32 Amask;
  Uint32 colorkey;
  Uint8 alpha;
} SDL_PixelFormat;

typedef struct SDL_Surface {
  Uint32 flags;
  SDL_PixelFormat* format;
  int w, h;
  /* Bytes from one row to the next, which can exceed w * BytesPerPixel because of padding; step
     between rows by this and not by the width. */
  Uint16 pitch;
  void* pixels;
  int offset;
  struct private_hwdata* hwdata;
  SDL_Rect clip_rect;
  Uint32 unused1;
  Uint32 locked;
  struct SDL_BlitMap* map;
  unsigned int format_version;
  int refcount;
} SDL_Surface;

/* Zero, so it cannot be tested with &; a software surface is one without SDL_HWSURFACE. */
#define SDL_SWSURFACE 0x00000000
#define SDL_HWSURFACE 0x00000001
#define SDL_ASYNCBLIT 0x00000004
#define SDL_ANYFORMAT 0x10000000
#define SDL_HWPALETTE 0x20000000
#define SDL_DOUBLEBUF 0x40000000
#define SDL_FULLSCREEN 0x80000000
#define SDL_RESIZABLE 0x00000010
#define SDL_NOFRAME 0x00000020
#define SDL_HWACCEL 0x00000100
#define SDL_SRCCOLORKEY 0x00001000
#define SDL_RLEACCELOK 0x00002000
#define SDL_RLEACCEL 0x00004000
#define SDL_SRCALPHA 0x00010000
#define SDL_PREALLOC 0x01000000

/* Expands its argument twice. With offset 0 and none of the three flags set it is false, and
   pixels can be used without locking. */
#define SDL_MUSTLOCK(surface) \
  (surface->offset || ((surface->flags & (SDL_HWSURFACE | SDL_ASYNCBLIT | SDL_RLEACCEL)) != 0))

/* The final 1 passes the opened stream to the callee to close, here and in SDL_SaveBMP. */
#define SDL_LoadBMP(file) SDL_LoadBMP_RW(SDL_RWFromFile(file, "rb"), 1)
#define SDL_SaveBMP(surface, file) SDL_SaveBMP_RW(surface, SDL_RWFromFile(file, "wb"), 1)
#define SDL_BlitSurface SDL_UpperBlit

#define SDL_QUERY -1
#define SDL_IGNORE 0
#define SDL_DISABLE 0
#define SDL_ENABLE 1

#ifdef __cplusplus
extern "C" {
#endif

DECLSPEC SDL_Surface* SDLCALL SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags);
DECLSPEC SDL_Surface* SDLCALL SDL_GetVideoSurface(void);
DECLSPEC int SDLCALL SDL_Flip(SDL_Surface* screen);
DECLSPEC void SDLCALL SDL_UpdateRect(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h);
DECLSPEC Uint32 SDLCALL SDL_MapRGB(const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b);
DECLSPEC void SDLCALL SDL_GetRGB(Uint32 pixel, const SDL_PixelFormat* fmt, Uint8* r, Uint8* g, Uint8* b);
DECLSPEC SDL_Surface* SDLCALL SDL_CreateRGBSurface(Uint32 flags, int width, int height, int depth, Uint32 Rmask,
                                                   Uint32 Gmask, Uint32 Bmask, Uint32 Amask);
/* Wraps pixels the caller already has; in SDL 1.2 they are not copied, so they must outlive the
   surface. */
DECLSPEC SDL_Surface* SDLCALL SDL_CreateRGBSurfaceFrom(void* pixels, int width, int height, int depth, int pitch,
                                                       Uint32 Rmask, Uint32 Gmask, Uint32 Bmask, Uint32 Amask);
DECLSPEC void SDLCALL SDL_FreeSurface(SDL_Surface* surface);
DECLSPEC int SDLCALL SDL_LockSurface(SDL_Surface* surface);
DECLSPEC void SDLCALL SDL_UnlockSurface(SDL_Surface* surface);
DECLSPEC SDL_Surface* SDLCALL SDL_LoadBMP_RW(SDL_RWops* src, int freesrc);
DECLSPEC int SDLCALL SDL_SaveBMP_RW(SDL_Surface* surface, SDL_RWops* dst, int freedst);
DECLSPEC int SDLCALL SDL_SetColorKey(SDL_Surface* surface, Uint32 flag, Uint32 key);
DECLSPEC int SDLCALL SDL_SetAlpha(SDL_Surface* surface, Uint32 flag, Uint8 alpha);
DECLSPEC SDL_bool SDLCALL SDL_SetClipRect(SDL_Surface* surface, const SDL_Rect* rect);
DECLSPEC void SDLCALL SDL_GetClipRect(SDL_Surface* surface, SDL_Rect* rect);
DECLSPEC SDL_Surface* SDLCALL SDL_ConvertSurface(SDL_Surface* src, SDL_PixelFormat* fmt, Uint32 flags);
DECLSPEC int SDLCALL SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect);
/* SDL 1.2's blit without clipping: both rectangles must already lie inside their surfaces, which
   SDL_UpperBlit sees to. */
DECLSPEC int SDLCALL SDL_LowerBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect);
DECLSPEC int SDLCALL SDL_FillRect(SDL_Surface* dst, SDL_Rect* dstrect, Uint32 color);
DECLSPEC SDL_Surface* SDLCALL SDL_DisplayFormat(SDL_Surface* surface);
DECLSPEC void SDLCALL SDL_WM_SetCaption(const char* title, const char* icon);
DECLSPEC int SDLCALL SDL_ShowCursor(int toggle);

#ifdef __cplusplus
}
#endif

#endif
