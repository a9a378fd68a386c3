// SDL_RWops over stdio files and over memory, with SDL 1.2's seek and read results.
#include <stdlib.h>
#include <string.h>

#include "internal.h"

namespace {

// Gives stdio files and memory blocks one stream interface. The SDL_RWFrom functions allocate an
// SDL_RWops, fill its four function pointers with the matching set and store that set's state in
// its hidden part. Later calls reach the right functions through those pointers, as the
// little-endian readers at the end do. Closing a stream also frees its SDL_RWops, so it must not
// be used afterwards.
int StdioSeek(SDL_RWops* ctx, int offset, int whence) {
  // fseek only reports success, so ftell supplies the new absolute position that callers expect.
  if (fseek(ctx->hidden.stdio.fp, offset, whence) == 0) return static_cast<int>(ftell(ctx->hidden.stdio.fp));
  SDL_SetError("Error seeking in datastream");
  return -1;
}

int StdioRead(SDL_RWops* ctx, void* ptr, int size, int maxnum) {
  const size_t n = fread(ptr, static_cast<size_t>(size), static_cast<size_t>(maxnum), ctx->hidden.stdio.fp);
  // Zero items can also mean the end of the file; ferror tells the two apart, and only a real
  // error sets the message.
  if (n == 0 && ferror(ctx->hidden.stdio.fp)) SDL_SetError("Error reading from datastream");
  return static_cast<int>(n);
}

int StdioWrite(SDL_RWops* ctx, const void* ptr, int size, int num) {
  const size_t n = fwrite(ptr, static_cast<size_t>(size), static_cast<size_t>(num), ctx->hidden.stdio.fp);
  if (n == 0 && ferror(ctx->hidden.stdio.fp)) SDL_SetError("Error writing to datastream");
  return static_cast<int>(n);
}

int StdioClose(SDL_RWops* ctx) {
  if (ctx) {
    // Without autoclose the FILE stays open for its owner. fclose may fail while flushing buffered
    // writes; that sets the error text, but the result is still 0 and the SDL_RWops is still
    // freed.
    if (ctx->hidden.stdio.autoclose && fclose(ctx->hidden.stdio.fp) != 0) SDL_SetError("Error writing to datastream");
    SDL_FreeRW(ctx);
  }
  return 0;
}

int MemSeek(SDL_RWops* ctx, int offset, int whence) {
  Uint8* pos;
  switch (whence) {
    case RW_SEEK_SET:
      pos = ctx->hidden.mem.base + offset;
      break;
    case RW_SEEK_CUR:
      pos = ctx->hidden.mem.here + offset;
      break;
    case RW_SEEK_END:
      pos = ctx->hidden.mem.stop + offset;
      break;
    default:
      SDL_SetError("Unknown value for 'whence'");
      return -1;
  }
  // Positions outside the block are clamped rather than refused: seeking to 150 in a 100-byte
  // block lands on 100 and returns 100.
  if (pos < ctx->hidden.mem.base) pos = ctx->hidden.mem.base;
  if (pos > ctx->hidden.mem.stop) pos = ctx->hidden.mem.stop;
  ctx->hidden.mem.here = pos;
  return static_cast<int>(ctx->hidden.mem.here - ctx->hidden.mem.base);
}

int MemRead(SDL_RWops* ctx, void* ptr, int size, int maxnum) {
  // Also keeps the division by size at the end from dividing by zero.
  if (maxnum == 0 || size == 0) return 0;
  int total = maxnum * size;
  const int mem_available = static_cast<int>(ctx->hidden.mem.stop - ctx->hidden.mem.here);
  // With 10 bytes left, 3 items of 4 ask for 12 and get 10. All 10 are copied and passed over, but
  // the result is 2, the number of whole items.
  if (total > mem_available) total = mem_available;
  memcpy(ptr, ctx->hidden.mem.here, static_cast<size_t>(total));
  ctx->hidden.mem.here += total;
  return total / size;
}

int MemWrite(SDL_RWops* ctx, const void* ptr, int size, int num) {
  // Unlike a read, a write is cut to whole items: with 10 bytes left, 3 items of 4 become 2, and
  // the position moves by 8.
  if (ctx->hidden.mem.here + num * size > ctx->hidden.mem.stop)
    num = static_cast<int>(ctx->hidden.mem.stop - ctx->hidden.mem.here) / size;
  memcpy(ctx->hidden.mem.here, ptr, static_cast<size_t>(num * size));
  ctx->hidden.mem.here += num * size;
  return num;
}

int MemWriteConst(SDL_RWops*, const void*, int, int) {
  SDL_SetError("Can't write to read-only memory");
  return -1;
}

int MemClose(SDL_RWops* ctx) {
  if (ctx) SDL_FreeRW(ctx);
  return 0;
}

}  // namespace

extern "C" SDL_RWops* SDL_AllocRW(void) {
  SDL_RWops* area = static_cast<SDL_RWops*>(calloc(1, sizeof(SDL_RWops)));
  if (!area) SDL_SetError("Out of memory");
  return area;
}

extern "C" void SDL_FreeRW(SDL_RWops* area) { free(area); }

extern "C" SDL_RWops* SDL_RWFromFile(const char* file, const char* mode) {
  if (!file || !*file || !mode || !*mode) {
    SDL_SetError("SDL_RWFromFile(): No file or no mode specified");
    return nullptr;
  }
  FILE* fp = fopen(file, mode);
  if (!fp) {
    SDL_SetError("Couldn't open %s", file);
    return nullptr;
  }
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) {
    // No SDL_RWops exists yet to own the file, so it has to be closed here.
    fclose(fp);
    return nullptr;
  }
  rw->seek = StdioSeek;
  rw->read = StdioRead;
  rw->write = StdioWrite;
  rw->close = StdioClose;
  rw->hidden.stdio.fp = fp;
  rw->hidden.stdio.autoclose = 1;
  return rw;
}

// The block is used in place, so it must outlive the stream, and closing does not free it. stop is
// one past the last byte.
extern "C" SDL_RWops* SDL_RWFromMem(void* mem, int size) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  rw->seek = MemSeek;
  rw->read = MemRead;
  rw->write = MemWrite;
  rw->close = MemClose;
  rw->hidden.mem.base = static_cast<Uint8*>(mem);
  rw->hidden.mem.here = rw->hidden.mem.base;
  rw->hidden.mem.stop = rw->hidden.mem.base + size;
  return rw;
}

extern "C" SDL_RWops* SDL_RWFromConstMem(const void* mem, int size) {
  SDL_RWops* rw = SDL_RWFromMem(const_cast<void*>(mem), size);
  // Replacing the write function is what keeps the constant memory from being written through the
  // stream.
  if (rw) rw->write = MemWriteConst;
  return rw;
}

extern "C" Uint16 SDL_ReadLE16(SDL_RWops* src) {
  // Bytes that a short read does not deliver stay zero. The bytes 0x34, 0x12 give 0x1234 whatever
  // the machine's byte order.
  Uint8 b[2] = {0, 0};
  SDL_RWread(src, b, 1, 2);
  return static_cast<Uint16>(b[0] | b[1] << 8);
}

extern "C" Uint32 SDL_ReadLE32(SDL_RWops* src) {
  Uint8 b[4] = {0, 0, 0, 0};
  SDL_RWread(src, b, 1, 4);
  // The casts keep the shifts unsigned; a last byte of 0x80 or more would otherwise reach the sign
  // bit of an int.
  return static_cast<Uint32>(b[0]) | static_cast<Uint32>(b[1]) << 8 | static_cast<Uint32>(b[2]) << 16 |
         static_cast<Uint32>(b[3]) << 24;
}
