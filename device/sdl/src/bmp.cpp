// Windows BMP files read and written as SDL 1.2 does: its header fields, masks, palettes and padding.
#include <string.h>

#include "internal.h"

namespace {

// Loads and saves uncompressed BMP images through an SDL_RWops stream. Loading parses the header,
// settles the channel masks, creates a software surface, fills its palette, then seeks to the
// pixels and hands over to ReadRows. Saving writes 8-bit paletted or 24-bit rows, converting other
// unpaletted surfaces first, and goes back to fill in the two header fields it could not know at
// the start. Both directions clear SDL's error string early and test it later, so an error set
// along the way by a nested call counts as a failure.
constexpr Uint32 BiRgb = 0;
constexpr Uint32 BiBitfields = 3;

bool ReadByte(SDL_RWops* src, Uint8* b) { return SDL_RWread(src, b, 1, 1) == 1; }

// The bytes are split by shifting, so the file is little-endian whatever the host's own order: 40
// is written as 28 00 in hex.
void WriteLE16(SDL_RWops* dst, Uint16 v) {
  const Uint8 b[2] = {static_cast<Uint8>(v), static_cast<Uint8>(v >> 8)};
  SDL_RWwrite(dst, b, 2, 1);
}

void WriteLE32(SDL_RWops* dst, Uint32 v) {
  const Uint8 b[4] = {static_cast<Uint8>(v), static_cast<Uint8>(v >> 8), static_cast<Uint8>(v >> 16),
                      static_cast<Uint8>(v >> 24)};
  SDL_RWwrite(dst, b, 4, 1);
}

// Reads the rows into a fresh surface; false (with the error set) on a short or bad file.
bool ReadRows(SDL_RWops* src, SDL_Surface* surface, int expand, bool topDown, Uint32 colours, int bitCount,
              bool paletted) {
  Uint8* top = static_cast<Uint8*>(surface->pixels);
  Uint8* end = top + surface->h * surface->pitch;
  int pad;
  // File rows are padded to a multiple of 4 bytes. For packed pixels the row length comes from the
  // file's bits, not the surface's bytes: 10 pixels at 1 bit take (10 + 7) >> 3 = 2 bytes plus 2
  // of padding, and 5 pixels at 4 bits take 3 bytes plus 1.
  if (expand) {
    const int bmpPitch = expand == 1 ? (surface->w + 7) >> 3 : (surface->w + 1) >> 1;
    pad = bmpPitch % 4 ? 4 - bmpPitch % 4 : 0;
  } else {
    pad = surface->pitch % 4 ? 4 - surface->pitch % 4 : 0;
  }
  // Unless topDown is set, the file's first row is the bottom of the image, so the walk starts at
  // the last row and moves up. The loop ends once bits leaves the pixel block at either side.
  Uint8* bits = topDown ? top : end - surface->pitch;
  while (bits >= top && bits < end) {
    if (expand) {
      Uint8 pixel = 0;
      const int shift = 8 - expand;
      for (int i = 0; i < surface->w; ++i) {
        // A new byte is needed every 8 / expand pixels. The leftmost pixel sits in the highest
        // bits: at 4 bits, 0x3A gives 3 first, and the shift then leaves 0xA0, which gives 10.
        if (i % (8 / expand) == 0 && !ReadByte(src, &pixel)) {
          SDL_SetError("Error reading from BMP");
          return false;
        }
        bits[i] = static_cast<Uint8>(pixel >> shift);
        pixel = static_cast<Uint8>(pixel << expand);
        if (bits[i] >= colours) {
          SDL_SetError("A BMP image contains a pixel with a color out of the palette");
          return false;
        }
      }
    } else {
      // A whole pitch is read, so row padding that the pitch already includes is consumed here and
      // pad covers only the rest.
      if (SDL_RWread(src, bits, 1, surface->pitch) != surface->pitch) {
        SDL_SetError("Error reading from datastream");
        return false;
      }
      // With 256 colours every byte is a valid index, so the scan is needed only for smaller
      // palettes.
      if (bitCount == 8 && paletted && colours < 256) {
        for (int i = 0; i < surface->w; ++i) {
          if (bits[i] >= colours) {
            SDL_SetError("A BMP image contains a pixel with a color out of the palette");
            return false;
          }
        }
      }
    }
    Uint8 padbyte;
    // The result is ignored, so a file that ends before its last row's padding still loads.
    for (int i = 0; i < pad; ++i) SDL_RWread(src, &padbyte, 1, 1);
    bits = topDown ? bits + surface->pitch : bits - surface->pitch;
  }
  return true;
}

SDL_Surface* LoadBMP(SDL_RWops* src) {
  // Offsets inside the file count from here, which lets a BMP embedded in a longer stream load
  // too.
  const int fpOffset = SDL_RWtell(src);
  SDL_ClearError();
  char magic[2];
  if (SDL_RWread(src, magic, 1, 2) != 2) {
    SDL_SetError("Error reading from datastream");
    return nullptr;
  }
  if (magic[0] != 'B' || magic[1] != 'M') {
    SDL_SetError("File is not a Windows BMP file");
    return nullptr;
  }
  SDL_ReadLE32(src);  // file size
  SDL_ReadLE16(src);
  SDL_ReadLE16(src);
  const Uint32 offBits = SDL_ReadLE32(src);
  const Uint32 infoSize = SDL_ReadLE32(src);
  Sint32 width, height;
  Uint16 bitCount;
  Uint32 compression = BiRgb, coloursUsed = 0;
  // The 12-byte header has 16-bit dimensions and none of the later fields, so compression stays
  // BiRgb and coloursUsed stays 0, which later means a full palette.
  if (infoSize == 12) {
    width = SDL_ReadLE16(src);
    height = SDL_ReadLE16(src);
    SDL_ReadLE16(src);  // planes
    bitCount = SDL_ReadLE16(src);
  } else {
    width = static_cast<Sint32>(SDL_ReadLE32(src));
    height = static_cast<Sint32>(SDL_ReadLE32(src));
    SDL_ReadLE16(src);  // planes
    bitCount = SDL_ReadLE16(src);
    compression = SDL_ReadLE32(src);
    SDL_ReadLE32(src);  // image size
    SDL_ReadLE32(src);  // pixels per metre, twice
    SDL_ReadLE32(src);
    coloursUsed = SDL_ReadLE32(src);
    SDL_ReadLE32(src);  // important colours
  }
  if (width <= 0 || height == 0) {
    SDL_SetError("BMP file with bad dimensions (%dx%d)", static_cast<int>(width), static_cast<int>(height));
    return nullptr;
  }
  bool topDown = false;
  // A negative height marks rows stored top first: -240 becomes 240 with topDown set.
  if (height < 0) {
    topDown = true;
    height = static_cast<Sint32>(0u - static_cast<Uint32>(height));
  }
  if (SDL_GetError()[0]) return nullptr;
  int expand = 0;
  switch (bitCount) {
    case 1:
    case 4:
      // The surface gets one byte per pixel, while expand keeps the file's depth for ReadRows; 0
      // there means rows are read as they stand.
      expand = bitCount;
      bitCount = 8;
      break;
    case 0:
    case 2:
    case 3:
    case 5:
    case 6:
    case 7:
      SDL_SetError("%d-bpp BMP images are not supported", bitCount);
      return nullptr;
    default:
      break;
  }
  Uint32 rmask = 0, gmask = 0, bmask = 0;
  bool readMasks = false;
  if (compression == BiRgb) {
    // The file header takes 14 bytes, so after a 40-byte info header an offset of 54 leaves no
    // room for stored masks.
    if (offBits == 14 + infoSize) {
      // Pixels straight after the header: the format's default masks.
      switch (bitCount) {
        case 15:
        case 16:
          rmask = 0x7C00;
          gmask = 0x03E0;
          bmask = 0x001F;
          break;
        case 24:
        case 32:
          rmask = 0x00FF0000;
          gmask = 0x0000FF00;
          bmask = 0x000000FF;
          break;
        default:
          break;
      }
    } else {
      readMasks = true;
    }
  } else if (compression == BiBitfields) {
    readMasks = true;
  } else {
    SDL_SetError("Compressed BMP files not supported");
    return nullptr;
  }
  if (readMasks && (bitCount == 15 || bitCount == 16 || bitCount == 32)) {
    rmask = SDL_ReadLE32(src);
    gmask = SDL_ReadLE32(src);
    bmask = SDL_ReadLE32(src);
  }
  SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, bitCount, rmask, gmask, bmask, 0);
  if (!surface) return nullptr;
  SDL_Palette* palette = surface->format->palette;
  if (palette) {
    // bitCount is already 8 for 1-bit and 4-bit images, so a count of zero becomes 256 for them as
    // well.
    if (coloursUsed == 0) {
      coloursUsed = 1u << bitCount;
    } else if (coloursUsed > (1u << bitCount)) {
      SDL_SetError("BMP file has an invalid number of colors");
      SDL_FreeSurface(surface);
      return nullptr;
    }
    for (Uint32 i = 0; i < coloursUsed; ++i) {
      // Entries are stored blue, green, red, with a fourth byte except after the 12-byte header.
      SDL_Color& c = palette->colors[i];
      ReadByte(src, &c.b);
      ReadByte(src, &c.g);
      ReadByte(src, &c.r);
      if (infoSize == 12)
        c.unused = 0;
      else
        ReadByte(src, &c.unused);
    }
    palette->ncolors = static_cast<int>(coloursUsed);
  }
  // The position is set from the header's offset, so it does not matter how far the mask and
  // palette reads went.
  if (SDL_RWseek(src, fpOffset + static_cast<int>(offBits), RW_SEEK_SET) < 0) {
    SDL_SetError("Error seeking in datastream");
    SDL_FreeSurface(surface);
    return nullptr;
  }
  if (!ReadRows(src, surface, expand, topDown, coloursUsed, bitCount, palette != nullptr)) {
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return surface;
}

}  // namespace

extern "C" SDL_Surface* SDL_LoadBMP_RW(SDL_RWops* src, int freesrc) {
  if (!src) return nullptr;
  const int start = SDL_RWtell(src);
  SDL_Surface* surface = LoadBMP(src);
  // A failed load puts the stream back where it was, so a caller that keeps it can try something
  // else.
  if (!surface) SDL_RWseek(src, start, RW_SEEK_SET);
  if (freesrc) SDL_RWclose(src);
  return surface;
}

extern "C" int SDL_SaveBMP_RW(SDL_Surface* saveme, SDL_RWops* dst, int freedst) {
  SDL_Surface* surface = nullptr;
  if (dst) {
    const SDL_PixelFormat* f = saveme->format;
    if (f->palette) {
      if (f->BitsPerPixel == 8)
        surface = saveme;
      else
        SDL_SetError("%d bpp BMP files not supported", f->BitsPerPixel);
    } else if (f->BitsPerPixel == 24 && f->Rmask == 0x00FF0000 && f->Gmask == 0x0000FF00 && f->Bmask == 0x000000FF) {
      surface = saveme;
    } else {
      // This temporary surface is owned here and freed after writing; saveme stays the caller's.
      surface = SDL_CreateRGBSurface(SDL_SWSURFACE, saveme->w, saveme->h, 24, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
      if (surface) {
        SDL_Rect bounds = {0, 0, static_cast<Uint16>(saveme->w), static_cast<Uint16>(saveme->h)};
        // SDL_LowerBlit does no clipping, so the rectangle must fit both surfaces, which have the
        // same size.
        if (SDL_LowerBlit(saveme, &bounds, surface, &bounds) < 0) {
          SDL_FreeSurface(surface);
          SDL_SetError("Couldn't convert image to 24 bpp");
          surface = nullptr;
        }
      }
    }
  }
  if (surface) {
    const int bw = surface->w * surface->format->BytesPerPixel;
    const int fpOffset = SDL_RWtell(dst);
    SDL_ClearError();
    SDL_RWwrite(dst, "BM", 2, 1);
    // The file size at byte 2 and the pixel offset at byte 10 are not known yet; zeros hold their
    // places.
    WriteLE32(dst, 0);
    WriteLE16(dst, 0);
    WriteLE16(dst, 0);
    WriteLE32(dst, 0);
    WriteLE32(dst, 40);
    WriteLE32(dst, static_cast<Uint32>(surface->w));
    WriteLE32(dst, static_cast<Uint32>(surface->h));
    WriteLE16(dst, 1);
    WriteLE16(dst, surface->format->BitsPerPixel);
    WriteLE32(dst, BiRgb);
    WriteLE32(dst, static_cast<Uint32>(surface->h * surface->pitch));
    WriteLE32(dst, 0);
    WriteLE32(dst, 0);
    const SDL_Palette* palette = surface->format->palette;
    WriteLE32(dst, palette ? static_cast<Uint32>(palette->ncolors) : 0);
    WriteLE32(dst, 0);
    if (palette) {
      for (int i = 0; i < palette->ncolors; ++i) {
        const SDL_Color& c = palette->colors[i];
        const Uint8 bgrx[4] = {c.b, c.g, c.r, c.unused};
        SDL_RWwrite(dst, bgrx, 4, 1);
      }
    }
    // With a 256-colour palette this is 14 + 40 + 1024 = 1078. After filling in the field the
    // stream must return here, or the pixels would overwrite the header.
    const Uint32 offBits = static_cast<Uint32>(SDL_RWtell(dst) - fpOffset);
    if (SDL_RWseek(dst, fpOffset + 10, RW_SEEK_SET) < 0) SDL_SetError("Error seeking in datastream");
    WriteLE32(dst, offBits);
    if (SDL_RWseek(dst, fpOffset + static_cast<int>(offBits), RW_SEEK_SET) < 0)
      SDL_SetError("Error seeking in datastream");
    // Starts one past the last row and steps back before each write, giving the bottom-up order
    // that a positive height implies.
    const Uint8* bits = static_cast<const Uint8*>(surface->pixels) + surface->h * surface->pitch;
    const int pad = bw % 4 ? 4 - bw % 4 : 0;
    static const Uint8 padding[3] = {0, 0, 0};
    while (bits > static_cast<const Uint8*>(surface->pixels)) {
      bits -= surface->pitch;
      if (SDL_RWwrite(dst, bits, 1, bw) != bw) {
        SDL_SetError("Error writing to datastream");
        break;
      }
      if (pad) SDL_RWwrite(dst, padding, 1, pad);
    }
    const Uint32 size = static_cast<Uint32>(SDL_RWtell(dst) - fpOffset);
    if (SDL_RWseek(dst, fpOffset + 2, RW_SEEK_SET) < 0) SDL_SetError("Error seeking in datastream");
    WriteLE32(dst, size);
    if (SDL_RWseek(dst, fpOffset + static_cast<int>(size), RW_SEEK_SET) < 0)
      SDL_SetError("Error seeking in datastream");
    if (surface != saveme) SDL_FreeSurface(surface);
  }
  if (freedst && dst) SDL_RWclose(dst);
  // The string was cleared before the header was written, so a failed seek or row write since then
  // gives -1.
  return SDL_GetError()[0] ? -1 : 0;
}
