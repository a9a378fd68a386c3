// Surfaces: creation, colour key, per-surface alpha, clipping, conversion, fills and blits.
#include <stdlib.h>
#include <string.h>

#include "blit.h"
#include "internal.h"
#include "key_spans.h"
#include "screen_damage.h"

using namespace sdlbackend;

namespace sdlbackend {

// Manages surfaces from creation to release, and clips blits and fills before handing them to
// SoftBlit and FillPixels. A surface marked as run-length encoded has its pixel pointer parked in
// map->rlePixels and pixels set to null; UnRle and Rle move it back and forth. Locking, changing
// the key and freeing all go through UnRle first, because they need the real pointer or make the
// encoded form stale. Conversion builds on the rest: it creates a surface, blits into it and
// carries over the key, alpha and clip.
void UnRle(SDL_Surface* surface) {
  surface->flags &= ~SDL_RLEACCEL;
  if (!surface->map->rlePixels) return;
  surface->pixels = surface->map->rlePixels;
  surface->map->rlePixels = nullptr;
}

void Rle(SDL_Surface* surface) {
  surface->flags |= SDL_RLEACCEL;
  // A second pass would overwrite the parked pointer with null and lose the buffer. Pixels
  // supplied by the caller stay visible, and such a surface only gets the flag.
  if (surface->map->rlePixels || (surface->flags & SDL_PREALLOC)) return;
  surface->map->rlePixels = surface->pixels;
  surface->pixels = nullptr;
}

}  // namespace sdlbackend

namespace {

// Each axis is read in full before it is written, so out may be the same rectangle as a, as
// SDL_FillRect needs. For x 600, w 100 against 0 to 640 the result is x 600, w 40.
bool IntersectRect(const SDL_Rect* a, const SDL_Rect* b, SDL_Rect* out) {
  int amin = a->x, amax = amin + a->w, bmin = b->x, bmax = bmin + b->w;
  if (bmin > amin) amin = bmin;
  out->x = static_cast<Sint16>(amin);
  if (bmax < amax) amax = bmax;
  // Rectangles that do not meet give a negative width, which would turn into a huge one in Uint16.
  out->w = static_cast<Uint16>(amax - amin > 0 ? amax - amin : 0);
  amin = a->y;
  amax = amin + a->h;
  bmin = b->y;
  bmax = bmin + b->h;
  if (bmin > amin) amin = bmin;
  out->y = static_cast<Sint16>(amin);
  if (bmax < amax) amax = bmax;
  out->h = static_cast<Uint16>(amax - amin > 0 ? amax - amin : 0);
  return out->w && out->h;
}

// Makes everything but the pixels, which the two public constructors supply. The clip starts as
// the whole surface and the reference count as 1.
SDL_Surface* NewSurface(int width, int height, int depth, Uint32 Rmask, Uint32 Gmask, Uint32 Bmask, Uint32 Amask) {
  SDL_Surface* s = static_cast<SDL_Surface*>(calloc(1, sizeof(SDL_Surface)));
  if (!s) {
    SDL_SetError("Out of memory");
    return nullptr;
  }
  s->format = AllocFormat(depth, Rmask, Gmask, Bmask, Amask);
  s->map = static_cast<SDL_BlitMap*>(calloc(1, sizeof(SDL_BlitMap)));
  // FreeFormat and free both accept null, so one path covers either allocation failing.
  if (!s->format || !s->map) {
    FreeFormat(s->format);
    free(s->map);
    free(s);
    return nullptr;
  }
  if (Amask) s->flags |= SDL_SRCALPHA;
  // The version is stored in the map, so this has to come after the map is allocated.
  SurfaceCreated(s);
  s->w = width;
  s->h = height;
  s->pitch = CalculatePitch(s->format, width);
  s->clip_rect.w = static_cast<Uint16>(width);
  s->clip_rect.h = static_cast<Uint16>(height);
  s->refcount = 1;
  return s;
}

}  // namespace

extern "C" SDL_Surface* SDL_CreateRGBSurface(Uint32, int width, int height, int depth, Uint32 Rmask, Uint32 Gmask,
                                             Uint32 Bmask, Uint32 Amask) {
  SDL_Surface* s = NewSurface(width, height, depth, Rmask, Gmask, Bmask, Amask);
  if (!s) return nullptr;
  // A surface with no width or height is valid and simply has null pixels.
  if (s->w && s->h) {
    s->pixels = calloc(static_cast<size_t>(s->h), s->pitch);
    if (!s->pixels) {
      SDL_FreeSurface(s);
      SDL_SetError("Out of memory");
      return nullptr;
    }
  }
  return s;
}

extern "C" SDL_Surface* SDL_CreateRGBSurfaceFrom(void* pixels, int width, int height, int depth, int pitch,
                                                 Uint32 Rmask, Uint32 Gmask, Uint32 Bmask, Uint32 Amask) {
  SDL_Surface* s = NewSurface(width, height, depth, Rmask, Gmask, Bmask, Amask);
  if (!s) return nullptr;
  // This flag makes SDL_FreeSurface leave the caller's memory alone. The caller's pitch then
  // replaces the computed one, since its rows may be padded differently.
  s->flags |= SDL_PREALLOC;
  s->pixels = pixels;
  s->pitch = static_cast<Uint16>(pitch);
  return s;
}

extern "C" void SDL_FreeSurface(SDL_Surface* surface) {
  // The screen is not released through this call, whatever its reference count.
  if (!surface || surface == SDL_GetVideoSurface()) return;
  if (--surface->refcount > 0) return;
  // Puts a parked pixel pointer back, so that the free below releases the buffer and not null.
  UnRle(surface);
  FreeFormat(surface->format);
  FreeSpans(surface->map);
  free(surface->map);
  if (!(surface->flags & SDL_PREALLOC)) free(surface->pixels);
  free(surface);
}

extern "C" int SDL_LockSurface(SDL_Surface* surface) {
  // The program may write any pixel while it holds the lock.
  SurfaceWritten(surface);
  // Writes made under the lock are not tracked, so the next whole background copy must not rely on
  // the recorded damage.
  if (surface == SDL_GetVideoSurface()) ScreenForgotten();
  // Only the outermost lock decodes; nested ones just raise the count.
  if (!surface->locked && (surface->flags & SDL_RLEACCEL)) {
    // Decoded while locked; the flag stays, so unlocking encodes it again.
    UnRle(surface);
    surface->flags |= SDL_RLEACCEL;
  }
  ++surface->locked;
  return 0;
}

extern "C" void SDL_UnlockSurface(SDL_Surface* surface) {
  // An unlock without a lock is ignored, and nested locks do nothing more until the last one is
  // released.
  if (!surface->locked || --surface->locked) return;
  if (surface->flags & SDL_RLEACCEL) Rle(surface);
}

extern "C" int SDL_SetColorKey(SDL_Surface* surface, Uint32 flag, Uint32 key) {
  // Either run-length flag counts as a request and is stored as SDL_RLEACCELOK; SDL_RLEACCEL
  // itself marks a surface that is now encoded.
  if (flag & SDL_SRCCOLORKEY)
    flag = (flag & (SDL_RLEACCEL | SDL_RLEACCELOK)) ? (SDL_SRCCOLORKEY | SDL_RLEACCELOK) : SDL_SRCCOLORKEY;
  else
    flag = 0;
  // Setting the same key again returns here and so keeps the encoded form.
  if (flag == (surface->flags & (SDL_SRCCOLORKEY | SDL_RLEACCELOK)) && key == surface->format->colorkey) return 0;
  // A changed key drops the run-length form; the next blit makes it again.
  UnRle(surface);
  if (flag) {
    surface->flags |= SDL_SRCCOLORKEY;
    surface->format->colorkey = key;
    if (flag & SDL_RLEACCELOK)
      surface->flags |= SDL_RLEACCELOK;
    else
      surface->flags &= ~SDL_RLEACCELOK;
  } else {
    surface->flags &= ~(SDL_SRCCOLORKEY | SDL_RLEACCELOK);
    surface->format->colorkey = 0;
  }
  return 0;
}

extern "C" int SDL_SetAlpha(SDL_Surface* surface, Uint32 flag, Uint8 value) {
  if (flag & SDL_SRCALPHA)
    flag = (flag & (SDL_RLEACCEL | SDL_RLEACCELOK)) ? (SDL_SRCALPHA | SDL_RLEACCELOK) : SDL_SRCALPHA;
  else
    flag = 0;
  // When alpha is being turned off, the value passed in does not matter.
  if (flag == (surface->flags & (SDL_SRCALPHA | SDL_RLEACCELOK)) && (!flag || value == surface->format->alpha))
    return 0;
  // A new alpha value keeps the encoded form as long as run-length use is still wanted, unlike a
  // new key.
  if (!(flag & SDL_RLEACCELOK)) UnRle(surface);
  if (flag) {
    surface->flags |= SDL_SRCALPHA;
    surface->format->alpha = value;
    if (flag & SDL_RLEACCELOK)
      surface->flags |= SDL_RLEACCELOK;
    else
      surface->flags &= ~SDL_RLEACCELOK;
  } else {
    surface->flags &= ~SDL_SRCALPHA;
    surface->format->alpha = SDL_ALPHA_OPAQUE;
  }
  return 0;
}

// The stored clip is cut to the surface, which lets blits and fills check against the clip alone.
// A null rect restores the full surface; an empty result is stored too and returns SDL_FALSE.
extern "C" SDL_bool SDL_SetClipRect(SDL_Surface* surface, const SDL_Rect* rect) {
  if (!surface) return SDL_FALSE;
  SDL_Rect full = {0, 0, static_cast<Uint16>(surface->w), static_cast<Uint16>(surface->h)};
  if (!rect) {
    surface->clip_rect = full;
    return SDL_TRUE;
  }
  return IntersectRect(rect, &full, &surface->clip_rect) ? SDL_TRUE : SDL_FALSE;
}

extern "C" void SDL_GetClipRect(SDL_Surface* surface, SDL_Rect* rect) {
  if (surface && rect) *rect = surface->clip_rect;
}

extern "C" SDL_Surface* SDL_ConvertSurface(SDL_Surface* surface, SDL_PixelFormat* format, Uint32 flags) {
  if (surface->locked) {
    SDL_SetError("Surface must not be locked");
    return nullptr;
  }
  SDL_Surface* convert = SDL_CreateRGBSurface(flags, surface->w, surface->h, format->BitsPerPixel, format->Rmask,
                                              format->Gmask, format->Bmask, format->Amask);
  if (!convert) return nullptr;
  // With the same colours on both sides, an index means the same thing in the copy.
  if (format->palette && convert->format->palette) {
    memcpy(convert->format->palette->colors, format->palette->colors,
           static_cast<size_t>(format->palette->ncolors) * sizeof(SDL_Color));
    convert->format->palette->ncolors = format->palette->ncolors;
  }
  // The copy is made without the key or alpha; they are put back on both after.
  Uint32 surfaceFlags = surface->flags;
  Uint32 colorkey = 0;
  Uint8 alpha = 0;
  if (surfaceFlags & SDL_SRCCOLORKEY) {
    // A target with an alpha channel gets no key unless the flags ask for one. The key then stays
    // set on the source during the copy, and nothing needs restoring.
    if (!(flags & SDL_SRCCOLORKEY) && format->Amask) {
      surfaceFlags &= ~SDL_SRCCOLORKEY;
    } else {
      colorkey = surface->format->colorkey;
      SDL_SetColorKey(surface, 0, 0);
    }
  }
  if (surfaceFlags & SDL_SRCALPHA) {
    if (format->Amask) {
      // Clearing only the flag leaves the source's alpha value in place, so setting the flag again
      // later restores it fully.
      surface->flags &= ~SDL_SRCALPHA;
    } else {
      alpha = surface->format->alpha;
      SDL_SetAlpha(surface, 0, 0);
    }
  }
  SDL_Rect bounds = {0, 0, static_cast<Uint16>(surface->w), static_cast<Uint16>(surface->h)};
  // The rectangle covers both surfaces exactly, so the clipping in SDL_UpperBlit is not needed.
  SDL_LowerBlit(surface, &bounds, convert, &bounds);
  SDL_SetClipRect(convert, &surface->clip_rect);
  if (surfaceFlags & SDL_SRCCOLORKEY) {
    const Uint32 cflags = surfaceFlags & (SDL_SRCCOLORKEY | SDL_RLEACCELOK);
    Uint8 r, g, b;
    // A key is a raw pixel value, so it has to pass through RGB to fit the new format: 0xF81F in
    // 5-6-5 is (255, 0, 255), or 0xFF00FF with 8-bit channels in red, green, blue order.
    SDL_GetRGB(colorkey, surface->format, &r, &g, &b);
    SDL_SetColorKey(convert, cflags | (flags & SDL_RLEACCELOK), SDL_MapRGB(convert->format, r, g, b));
    // The source gets back its own flags, without the run-length request that was meant for the
    // copy.
    SDL_SetColorKey(surface, cflags, colorkey);
  }
  if (surfaceFlags & SDL_SRCALPHA) {
    const Uint32 aflags = surfaceFlags & (SDL_SRCALPHA | SDL_RLEACCELOK);
    SDL_SetAlpha(convert, aflags | (flags & SDL_RLEACCELOK), alpha);
    if (format->Amask)
      surface->flags |= SDL_SRCALPHA;
    else
      SDL_SetAlpha(surface, aflags, alpha);
  }
  return convert;
}

// Does no clipping: the rectangles must already lie inside both surfaces.
extern "C" int SDL_LowerBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect) {
  return SoftBlit(src, srcrect, dst, dstrect);
}

// Clips first to the source, then to the destination's clip, moving both origins together so the
// picture does not shift. dstrect is also an output: it ends up holding the area drawn.
extern "C" int SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect) {
  if (!src || !dst) {
    SDL_SetError("SDL_UpperBlit: passed a NULL surface");
    return -1;
  }
  if (src->locked || dst->locked) {
    SDL_SetError("Surfaces must not be locked during blit");
    return -1;
  }
  // Only x and y need values, as the size is taken from the source and written before the
  // rectangle is passed on.
  SDL_Rect fulldst;
  if (!dstrect) {
    fulldst.x = fulldst.y = 0;
    dstrect = &fulldst;
  }
  int srcx, srcy, w, h;
  if (srcrect) {
    srcx = srcrect->x;
    w = srcrect->w;
    // For srcx -5 and w 20, the 5 missing columns are dropped: w becomes 15, the destination moves
    // right by 5 and srcx becomes 0.
    if (srcx < 0) {
      w += srcx;
      dstrect->x = static_cast<Sint16>(dstrect->x - srcx);
      srcx = 0;
    }
    const int maxw = src->w - srcx;
    if (maxw < w) w = maxw;
    srcy = srcrect->y;
    h = srcrect->h;
    if (srcy < 0) {
      h += srcy;
      dstrect->y = static_cast<Sint16>(dstrect->y - srcy);
      srcy = 0;
    }
    const int maxh = src->h - srcy;
    if (maxh < h) h = maxh;
  } else {
    srcx = srcy = 0;
    w = src->w;
    h = src->h;
  }
  const SDL_Rect* clip = &dst->clip_rect;
  int dx = clip->x - dstrect->x;
  // Cutting at the left edge skips source columns too: a destination x of -10 with the clip at 0
  // takes 10 off w and adds 10 to srcx.
  if (dx > 0) {
    w -= dx;
    dstrect->x = static_cast<Sint16>(dstrect->x + dx);
    srcx += dx;
  }
  // The right edge only shortens the row: x 630 and w 20 in a 640-wide clip overrun by 10, leaving
  // w 10.
  dx = dstrect->x + w - clip->x - clip->w;
  if (dx > 0) w -= dx;
  int dy = clip->y - dstrect->y;
  if (dy > 0) {
    h -= dy;
    dstrect->y = static_cast<Sint16>(dstrect->y + dy);
    srcy += dy;
  }
  dy = dstrect->y + h - clip->y - clip->h;
  if (dy > 0) h -= dy;
  // Both are signed ints because clipping can take them below zero when nothing is visible.
  if (w > 0 && h > 0) {
    SDL_Rect sr;
    sr.x = static_cast<Sint16>(srcx);
    sr.y = static_cast<Sint16>(srcy);
    sr.w = dstrect->w = static_cast<Uint16>(w);
    sr.h = dstrect->h = static_cast<Uint16>(h);
    return SDL_LowerBlit(src, &sr, dst, dstrect);
  }
  // Drawing nothing is a success, and the empty size tells the caller so.
  dstrect->w = dstrect->h = 0;
  return 0;
}

extern "C" int SDL_FillRect(SDL_Surface* dst, SDL_Rect* dstrect, Uint32 color) {
  if (dstrect) {
    // The caller's rectangle is overwritten with the clipped one, even when that is empty.
    if (!IntersectRect(dstrect, &dst->clip_rect, dstrect)) return 0;
  } else {
    // Without a rectangle the fill covers the clip area, which may be smaller than the surface.
    dstrect = &dst->clip_rect;
  }
  FillPixels(dst, *dstrect, color);
  return 0;
}
