// WAV files read as SDL 1.2 reads them (PCM, its chunk walk), and its sample conversions.
#include "wav.h"

#include <stdlib.h>
#include <string.h>

#include "internal.h"

namespace {

// Reads a PCM WAV stream into an allocated buffer and an SDL_AudioSpec, and converts sample
// buffers to 16-bit at a nearby rate. LoadWAV walks the file chunk by chunk through ReadChunk,
// which allocates each body; the data chunk's body becomes the caller's buffer, released by
// SDL_FreeWAV. ConvertSamples works apart from the loader: it copies the samples into a buffer
// large enough for every step, then frees the old one.
constexpr Uint32 Riff = 0x46464952;
// Tags are compared as SDL_ReadLE32 returns them, first letter in the lowest byte: "WAVE" is 57 41
// 56 45 in the file and 0x45564157 here.
constexpr Uint32 Wave = 0x45564157;
constexpr Uint32 Fact = 0x74636166;
constexpr Uint32 List = 0x5453494c;
constexpr Uint32 Data = 0x61746164;
constexpr Uint16 PcmCode = 0x0001;

struct Chunk {
  Uint32 magic = 0;
  Uint32 length = 0;
  Uint8* data = nullptr;
};

// Returns the body's length, or -1 with the data pointer null. On success the caller owns the
// data.
int ReadChunk(SDL_RWops* src, Chunk& chunk) {
  chunk.magic = SDL_ReadLE32(src);
  chunk.length = SDL_ReadLE32(src);
  // An empty chunk still asks for one byte, so a null result means only that memory ran out.
  chunk.data = static_cast<Uint8*>(malloc(chunk.length ? chunk.length : 1));
  if (!chunk.data) {
    SDL_SetError("Out of memory");
    return -1;
  }
  if (SDL_RWread(src, chunk.data, static_cast<int>(chunk.length), 1) != 1) {
    SDL_SetError("Couldn't read chunk");
    free(chunk.data);
    chunk.data = nullptr;
    return -1;
  }
  return static_cast<int>(chunk.length);
}

SDL_AudioSpec* LoadWAV(SDL_RWops* src, SDL_AudioSpec* spec, Uint8** audio_buf, Uint32* audio_len) {
  Uint32 riff = SDL_ReadLE32(src);
  Uint32 wavelen = SDL_ReadLE32(src);
  Uint32 wave;
  // A stream may start just past its RIFF tag. Then the first word read was the length and the
  // second is already WAVE, so no third word is read.
  if (wavelen == Wave) {
    wave = wavelen;
    riff = Riff;
  } else {
    wave = SDL_ReadLE32(src);
  }
  if (riff != Riff || wave != Wave) {
    SDL_SetError("Unrecognized file type (not WAVE)");
    return nullptr;
  }
  Chunk chunk;
  // The first chunk that is neither fact nor LIST is taken as the format. Each skipped body is
  // freed before the next is read.
  do {
    free(chunk.data);
    chunk.data = nullptr;
    if (ReadChunk(src, chunk) < 0) return nullptr;
  } while (chunk.magic == Fact || chunk.magic == List);
  // The fields below reach up to byte 15.
  if (chunk.length < 16) {
    SDL_SetError("Invalid WAVE format chunk");
    free(chunk.data);
    return nullptr;
  }
  const Uint8* f = chunk.data;
  const Uint16 encoding = static_cast<Uint16>(f[0] | f[1] << 8);
  const Uint16 channels = static_cast<Uint16>(f[2] | f[3] << 8);
  // The top byte is shifted as unsigned, since a value of 0x80 or more would not fit a signed int.
  const Uint32 rate = static_cast<Uint32>(f[4] | f[5] << 8 | f[6] << 16) | static_cast<Uint32>(f[7]) << 24;
  const Uint16 bits = static_cast<Uint16>(f[14] | f[15] << 8);
  free(chunk.data);
  chunk.data = nullptr;
  // Compressed kinds reach this backend already decoded by the game.
  if (encoding != PcmCode) {
    SDL_SetError("Unknown WAVE data format: 0x%.4x", encoding);
    return nullptr;
  }
  memset(spec, 0, sizeof *spec);
  spec->freq = static_cast<int>(rate);
  if (bits == 8) {
    spec->format = AUDIO_U8;
  } else if (bits == 16) {
    spec->format = AUDIO_S16LSB;
  } else {
    SDL_SetError("Unknown %d-bit PCM data format", bits);
    return nullptr;
  }
  spec->channels = static_cast<Uint8>(channels);
  spec->samples = 4096;
  *audio_buf = nullptr;
  // Chunks before the data are loaded and dropped. If a read fails, the caller's buffer pointer is
  // already null again.
  do {
    free(*audio_buf);
    *audio_buf = nullptr;
    if (ReadChunk(src, chunk) < 0) return nullptr;
    *audio_len = chunk.length;
    *audio_buf = chunk.data;
  } while (chunk.magic != Data);
  // The format's low byte is its bit width: 16-bit stereo gives 16 / 8 * 2 = 4 bytes.
  const Uint32 samplesize = static_cast<Uint32>((spec->format & 0xFF) / 8) * spec->channels;
  // Cuts a partial last frame: with size 4, 1003 bytes become 1000. A channel count of zero gives
  // size 0, whose mask would clear the whole length.
  if (samplesize) *audio_len &= ~(samplesize - 1);
  return spec;
}

}  // namespace

extern "C" SDL_AudioSpec* SDL_LoadWAV_RW(SDL_RWops* src, int freesrc, SDL_AudioSpec* spec, Uint8** audio_buf,
                                         Uint32* audio_len) {
  if (!src) return nullptr;
  SDL_AudioSpec* loaded = LoadWAV(src, spec, audio_buf, audio_len);
  if (freesrc) SDL_RWclose(src);
  return loaded;
}

extern "C" void SDL_FreeWAV(Uint8* audio_buf) { free(audio_buf); }

namespace sdlbackend {

// The steps SDL's converter takes, in its order, each on the whole buffer in place.
bool ConvertSamples(Uint8** buf, Uint32* len, Uint16 srcFormat, int srcChannels, int srcRate, Uint16 dstFormat,
                    int dstChannels, int dstRate) {
  // A failure here or at the allocation leaves the caller's buffer untouched and still the
  // caller's.
  if (srcChannels < 1 || srcChannels > 2 || dstChannels < 1 || dstChannels > 2 || dstFormat != AUDIO_S16LSB ||
      (srcFormat != AUDIO_U8 && srcFormat != AUDIO_S16LSB)) {
    SDL_SetError("Unsupported audio conversion");
    return false;
  }
  // Room for the longest the buffer gets on the way.
  int lenMult = 1;
  if (srcFormat == AUDIO_U8) lenMult *= 2;
  if (srcChannels < dstChannels) lenMult *= 2;
  // The rate steps run after the channel step, so their frames have the destination's channels.
  int frames = dstChannels;
  int rateSteps = 0;
  const bool up = srcRate < dstRate;
  // Rates are compared in hundreds: 22000 and 22050 both give 220 and need no step.
  if (srcRate / 100 != dstRate / 100) {
    Uint32 hi = static_cast<Uint32>(up ? dstRate : srcRate), lo = static_cast<Uint32>(up ? srcRate : dstRate);
    // From 11025 to 44100: 220 <= 441 and 441 <= 441 give two doublings, then 882 stops the loop.
    // A ratio in between stops short of overshooting.
    while ((lo * 2) / 100 <= hi / 100) {
      ++rateSteps;
      if (up) lenMult *= 2;
      lo *= 2;
    }
  }
  const Uint32 samplesize = static_cast<Uint32>((srcFormat & 0xFF) / 8 * srcChannels);
  Uint32 n = *len & ~(samplesize - 1);
  // The extra byte keeps the request above zero for an empty sound.
  Uint8* b = static_cast<Uint8*>(calloc(1, static_cast<size_t>(n) * static_cast<size_t>(lenMult) + 1));
  if (!b) {
    SDL_SetError("Out of memory");
    return false;
  }
  memcpy(b, *buf, n);
  free(*buf);
  Uint16 format = srcFormat;
  if (format == AUDIO_U8) {
    // Unsigned to signed, then each byte becomes the high byte of a 16-bit sample.
    for (Uint32 i = 0; i < n; ++i) b[i] ^= 0x80;
    // Runs from the end because the output is longer: going forwards would overwrite bytes not yet
    // read.
    for (Uint32 i = n; i--;) {
      b[2 * i + 1] = b[i];
      b[2 * i] = 0;
    }
    n *= 2;
    format = AUDIO_S16LSB;
  }
  if (srcChannels == 1 && dstChannels == 2) {
    for (Uint32 i = n / 2; i--;) {
      const Uint8 lo = b[2 * i], hi = b[2 * i + 1];
      b[4 * i] = b[4 * i + 2] = lo;
      b[4 * i + 1] = b[4 * i + 3] = hi;
    }
    n *= 2;
  } else if (srcChannels == 2 && dstChannels == 1) {
    // Output is shorter than input here, so going forwards never overtakes the reading.
    for (Uint32 i = 0; i < n / 4; ++i) {
      int sample =
          static_cast<Sint16>(b[4 * i + 1] << 8 | b[4 * i]) + static_cast<Sint16>(b[4 * i + 3] << 8 | b[4 * i + 2]);
      // The sum is an int, so two full-scale samples do not overflow; halving rounds towards zero,
      // -3 to -1.
      sample /= 2;
      b[2 * i] = static_cast<Uint8>(sample & 0xFF);
      b[2 * i + 1] = static_cast<Uint8>((sample >> 8) & 0xFF);
    }
    n /= 2;
  }
  const Uint32 frame = static_cast<Uint32>(2 * frames);
  for (int step = 0; step < rateSteps; ++step) {
    if (up) {
      // Every frame twice.
      for (Uint32 i = n / frame; i--;) {
        // Going from the last frame down, both copies of frame i land at 2i and 2i + 1, past every
        // frame still to be read.
        memmove(b + 2 * i * frame + frame, b + i * frame, frame);
        memmove(b + 2 * i * frame, b + i * frame, frame);
      }
      n *= 2;
    } else {
      // Every other frame.
      for (Uint32 i = 0; i < n / (2 * frame); ++i) memmove(b + i * frame, b + 2 * i * frame, frame);
      n /= 2;
    }
  }
  (void)format;
  *buf = b;
  *len = n;
  return true;
}

}  // namespace sdlbackend
