// SDL_mixer 1.2's channels: which chunk plays where, channel and chunk volume, and its mix order.
#include <SDL_mixer.h>
#include <stdlib.h>
#include <string.h>

#include "internal.h"
#include "wav.h"

namespace {

// The sound thread reads and advances these records in MixChannels while the game starts and stops
// them, so starting, halting and resizing are done under SDL_LockAudio.
struct Channel {
  Mix_Chunk* chunk;
  // Bytes of the current pass still to mix; samples points at the next of them, and the two move
  // together.
  int playing;
  Uint8* samples;
  int volume;
  // Passes still to start after the current one. A negative count is nonzero as well, so -1 keeps
  // repeating.
  int looping;
  int paused;
  // The SDL_GetTicks value after which the channel stops; 0 means no limit.
  Uint32 expire;
};

// Counts nested Mix_OpenAudio calls, each of which needs its own Mix_CloseAudio.
int opened = 0;
// The spec the device really granted; loaded chunks are converted to it and frames are measured by
// it.
SDL_AudioSpec mixer;
Channel* channels = nullptr;
int numChannels = 0;
void (*postmix)(void*, Uint8*, int) = nullptr;
void* postmixData = nullptr;

// The mixer's callback, in the sound thread. The clock is read only for a channel with a
// time limit (the game sets none), so mixing itself enters no C library function.
void MixChannels(void*, Uint8* stream, int len) {
  for (int i = 0; i < numChannels; ++i) {
    Channel& c = channels[i];
    if (c.paused) continue;
    if (c.expire > 0 && c.expire < SDL_GetTicks()) {
      c.playing = 0;
      c.looping = 0;
      c.expire = 0;
    }
    if (c.playing <= 0) continue;
    int index = 0;
    while (c.playing > 0 && index < len) {
      const int remaining = len - index;
      // Both volumes run from 0 to MIX_MAX_VOLUME (128), so a channel at 64 with a chunk at 64
      // mixes at 64 * 64 / 128 = 32.
      const int volume = (c.volume * c.chunk->volume) / MIX_MAX_VOLUME;
      const int mixable = c.playing > remaining ? remaining : c.playing;
      SDL_MixAudio(stream + index, c.samples, static_cast<Uint32>(mixable), volume);
      c.samples += mixable;
      c.playing -= mixable;
      index += mixable;
    }
    // A looping chunk starts over and keeps the buffer full.
    while (c.looping && index < len) {
      const int alen = static_cast<int>(c.chunk->alen);
      const int remaining = len - index;
      const int volume = (c.volume * c.chunk->volume) / MIX_MAX_VOLUME;
      const int mixable = alen > remaining ? remaining : alen;
      SDL_MixAudio(stream + index, c.chunk->abuf, static_cast<Uint32>(mixable), volume);
      --c.looping;
      c.samples = c.chunk->abuf + mixable;
      c.playing = alen - mixable;
      index += mixable;
    }
    // A pass that ends exactly at the buffer's end never enters the loop above. It is rearmed
    // here, since the next callback would skip a channel whose playing is 0 and lose the remaining
    // loops.
    if (!c.playing && c.looping) {
      --c.looping;
      c.samples = c.chunk->abuf;
      c.playing = static_cast<int>(c.chunk->alen);
    }
  }
  if (postmix) postmix(postmixData, stream, len);
}

// SDL_mixer trims a chunk to whole frames and refuses one with none.
bool WholeFrames(Mix_Chunk* chunk) {
  // The low byte of an SDL format is its sample size in bits. For 16-bit stereo a frame is 4
  // bytes, so an alen of 1003 is cut to 1000, and one of 3 becomes 0 and is refused.
  Uint32 frame = (mixer.format & 0xFF) == 16 ? 2u : 1u;
  frame *= mixer.channels;
  while (chunk->alen % frame) --chunk->alen;
  return chunk->alen != 0;
}

}  // namespace

extern "C" int Mix_OpenAudio(int frequency, Uint16 format, int nchannels, int chunksize) {
  if (nchannels < 1)
    nchannels = 1;
  else if (nchannels > 2)
    nchannels = 2;
  if (opened) {
    // A matching format and channel count shares the open device, whatever frequency and chunksize
    // were asked for. Otherwise every nested open is closed first, which also drops the channels.
    if (format == mixer.format && nchannels == mixer.channels) {
      ++opened;
      return 0;
    }
    while (opened) Mix_CloseAudio();
  }
  SDL_AudioSpec desired;
  memset(&desired, 0, sizeof desired);
  desired.freq = frequency;
  desired.format = format;
  desired.channels = static_cast<Uint8>(nchannels);
  desired.samples = static_cast<Uint16>(chunksize);
  desired.callback = MixChannels;
  // Passing &mixer makes SDL report the spec it obtained instead of converting behind the
  // callback, so chunks must be converted on loading. The device starts paused, which leaves time
  // to set up the channels before SDL_PauseAudio(0).
  if (SDL_OpenAudio(&desired, &mixer) < 0) return -1;
  numChannels = MIX_CHANNELS;
  channels = static_cast<Channel*>(calloc(static_cast<size_t>(numChannels), sizeof(Channel)));
  if (!channels) {
    SDL_CloseAudio();
    SDL_SetError("Out of memory");
    return -1;
  }
  // calloc left the volumes at 0, which would be silent.
  for (int i = 0; i < numChannels; ++i) channels[i].volume = SDL_MIX_MAXVOLUME;
  opened = 1;
  SDL_PauseAudio(0);
  return 0;
}

extern "C" int Mix_AllocateChannels(int numchans) {
  // A negative count only asks for the current number.
  if (numchans < 0 || numchans == numChannels) return numChannels;
  // realloc may move the array, so the callback must be kept out until channels and numChannels
  // agree again. If it fails, the old array and count stay in use and the return value shows it.
  SDL_LockAudio();
  Channel* grown =
      static_cast<Channel*>(realloc(channels, static_cast<size_t>(numchans ? numchans : 1) * sizeof(Channel)));
  if (grown) {
    for (int i = numChannels; i < numchans; ++i) {
      memset(&grown[i], 0, sizeof(Channel));
      grown[i].volume = SDL_MIX_MAXVOLUME;
    }
    channels = grown;
    numChannels = numchans;
  }
  SDL_UnlockAudio();
  return numChannels;
}

extern "C" int Mix_QuerySpec(int* frequency, Uint16* format, int* nchannels) {
  // With no device open the outputs are left untouched; the result is the number of opens.
  if (opened) {
    if (frequency) *frequency = mixer.freq;
    if (format) *format = mixer.format;
    if (nchannels) *nchannels = mixer.channels;
  }
  return opened;
}

extern "C" Mix_Chunk* Mix_LoadWAV_RW(SDL_RWops* src, int freesrc) {
  if (!src) {
    SDL_SetError("Mix_LoadWAV_RW with NULL src");
    return nullptr;
  }
  if (!opened) {
    SDL_SetError("Audio device hasn't been opened");
    if (freesrc) SDL_RWclose(src);
    return nullptr;
  }
  Mix_Chunk* chunk = static_cast<Mix_Chunk*>(calloc(1, sizeof(Mix_Chunk)));
  if (!chunk) {
    SDL_SetError("Out of memory");
    if (freesrc) SDL_RWclose(src);
    return nullptr;
  }
  SDL_AudioSpec wave;
  // SDL_LoadWAV_RW closes src itself when freesrc is set, even on failure, so no path below closes
  // it again.
  if (!SDL_LoadWAV_RW(src, freesrc, &wave, &chunk->abuf, &chunk->alen)) {
    free(chunk);
    return nullptr;
  }
  if (wave.format != mixer.format || wave.channels != mixer.channels || wave.freq != mixer.freq) {
    // ConvertSamples may replace both the buffer and its length; on failure abuf is still freed
    // here, so it must be left holding something free accepts.
    if (!sdlbackend::ConvertSamples(&chunk->abuf, &chunk->alen, wave.format, wave.channels, wave.freq, mixer.format,
                                    mixer.channels, mixer.freq)) {
      free(chunk->abuf);
      free(chunk);
      return nullptr;
    }
  }
  // Tells Mix_FreeChunk that the samples belong to the chunk and go with it.
  chunk->allocated = 1;
  chunk->volume = MIX_MAX_VOLUME;
  return chunk;
}

extern "C" void Mix_FreeChunk(Mix_Chunk* chunk) {
  if (!chunk) return;
  // Channels using the chunk are stopped under the lock before its memory goes, because the
  // callback reads both the chunk and its samples.
  SDL_LockAudio();
  for (int i = 0; i < numChannels; ++i) {
    if (channels[i].chunk == chunk) {
      channels[i].playing = 0;
      channels[i].looping = 0;
    }
  }
  SDL_UnlockAudio();
  if (chunk->allocated) free(chunk->abuf);
  free(chunk);
}

extern "C" int Mix_PlayChannelTimed(int which, Mix_Chunk* chunk, int loops, int ticks) {
  if (!chunk) {
    SDL_SetError("Tried to play a NULL chunk");
    return -1;
  }
  if (!WholeFrames(chunk)) {
    SDL_SetError("Tried to play a chunk with a bad frame");
    return -1;
  }
  SDL_LockAudio();
  // Picks the lowest channel with nothing left to play; a paused one with bytes left counts as
  // busy. If none is free, which stays -1, the range check below skips the start and -1 is
  // returned.
  if (which == -1) {
    int i = 0;
    while (i < numChannels && channels[i].playing > 0) ++i;
    if (i == numChannels) {
      SDL_SetError("No free channels available");
      which = -1;
    } else {
      which = i;
    }
  }
  if (which >= 0 && which < numChannels) {
    const Uint32 now = SDL_GetTicks();
    Channel& c = channels[which];
    c.samples = chunk->abuf;
    c.playing = static_cast<int>(chunk->alen);
    // Repeats after the first pass: 0 plays once, 2 plays three times.
    c.looping = loops;
    c.chunk = chunk;
    c.paused = 0;
    // Stored as an absolute time: 200 ticks asked for at 5000 gives 5200, and the first callback
    // to read a later clock stops the channel.
    c.expire = ticks > 0 ? now + static_cast<Uint32>(ticks) : 0;
  }
  SDL_UnlockAudio();
  return which;
}

extern "C" int Mix_Volume(int which, int volume) {
  int previous = 0;
  if (which == -1) {
    // For -1 the result is the average of the old volumes: seven channels at 128 and one at 0 give
    // 896 / 8 = 112. A negative volume changes nothing and only reads.
    for (int i = 0; i < numChannels; ++i) previous += Mix_Volume(i, volume);
    if (numChannels) previous /= numChannels;
  } else if (which < numChannels) {
    previous = channels[which].volume;
    if (volume >= 0) channels[which].volume = volume > SDL_MIX_MAXVOLUME ? SDL_MIX_MAXVOLUME : volume;
  }
  return previous;
}

extern "C" int Mix_VolumeChunk(Mix_Chunk* chunk, int volume) {
  if (!chunk) return -1;
  const int previous = chunk->volume;
  // Clamped before the cast, since a larger value would wrap in a Uint8. MixChannels reads it on
  // every pass, so sounds already playing change too.
  if (volume >= 0) chunk->volume = static_cast<Uint8>(volume > MIX_MAX_VOLUME ? MIX_MAX_VOLUME : volume);
  return previous;
}

extern "C" int Mix_HaltChannel(int which) {
  SDL_LockAudio();
  for (int i = 0; i < numChannels; ++i) {
    if (which == -1 || which == i) {
      // Volume is kept, so the next sound on this channel plays at the level set earlier.
      channels[i].playing = 0;
      channels[i].looping = 0;
      channels[i].expire = 0;
    }
  }
  SDL_UnlockAudio();
  return 0;
}

extern "C" int Mix_Playing(int which) {
  int status = 0;
  if (which == -1) {
    for (int i = 0; i < numChannels; ++i)
      if (channels[i].playing > 0 || channels[i].looping > 0) ++status;
  } else if (which >= 0 && which < numChannels) {
    // A paused channel still counts, as paused is not looked at.
    if (channels[which].playing > 0 || channels[which].looping > 0) ++status;
  }
  return status;
}

extern "C" void Mix_SetPostMix(void (*mix_func)(void*, Uint8*, int), void* arg) {
  // Function and argument change together under the lock, so the callback cannot pair a new
  // function with the old argument. Null removes the hook.
  SDL_LockAudio();
  postmix = mix_func;
  postmixData = arg;
  SDL_UnlockAudio();
}

extern "C" void Mix_CloseAudio(void) {
  if (!opened) return;
  // Only the last close tears down. SDL_CloseAudio comes before free because the callback walks
  // channels until the device is closed.
  if (opened == 1) {
    Mix_HaltChannel(-1);
    SDL_CloseAudio();
    free(channels);
    channels = nullptr;
    numChannels = 0;
    postmix = nullptr;
  }
  --opened;
}
