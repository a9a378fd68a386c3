// Loads the game's effects (and other sound files) the game's way and mixes a scripted run of
// them as the game plays them, writing every chunk and every mixed sample: built once on
// Debian's SDL_mixer and once on the handheld backend, so the two outputs must be the same bytes.
#include <unistd.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "byte_hash.h"
#include "present/sound.h"

namespace {

FILE* out;

void DumpChunk(const char* what, const Mix_Chunk* c) {
  if (!c) {
    std::fprintf(out, "%s null\n", what);
    return;
  }
  std::fprintf(out, "%s alen %u volume %u samples %016llx\n", what, static_cast<unsigned>(c->alen), c->volume,
               static_cast<unsigned long long>(ByteHash(c->abuf, c->alen)));
}

// A PCM file of the given kind holding a sweep that reaches both ends of its range.
std::vector<std::uint8_t> Wave(int rate, int channels, int bits, int frames) {
  std::vector<std::uint8_t> w;
  const auto put16 = [&w](unsigned v) {
    w.push_back(static_cast<std::uint8_t>(v));
    w.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  const auto put32 = [&put16](unsigned v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  const unsigned block = static_cast<unsigned>(channels * bits / 8);
  const unsigned data = block * static_cast<unsigned>(frames);
  for (char c : std::string("RIFF")) w.push_back(static_cast<std::uint8_t>(c));
  put32(36 + data);
  for (char c : std::string("WAVEfmt ")) w.push_back(static_cast<std::uint8_t>(c));
  put32(16);
  put16(1);
  put16(static_cast<unsigned>(channels));
  put32(static_cast<unsigned>(rate));
  put32(static_cast<unsigned>(rate) * block);
  put16(block);
  put16(static_cast<unsigned>(bits));
  for (char c : std::string("data")) w.push_back(static_cast<std::uint8_t>(c));
  put32(data);
  for (int i = 0; i < frames * channels; ++i) {
    const int v = static_cast<int>((static_cast<unsigned>(i) * 2654435761u) >> 16) - 32768;
    if (bits == 8)
      w.push_back(static_cast<std::uint8_t>((v >> 8) + 128));
    else
      put16(static_cast<unsigned>(v) & 0xFFFF);
  }
  return w;
}

enum class Step { Play, OtherChannel, AnyChannel, Loop, Up, Down, Channels, Chunk, Halt };
struct Action {
  int buffer;
  Step step;
  int value;
};

// What the game does (its channel, its volume steps) and what SDL_mixer does beyond it:
// several channels at once (the sum clamps), a free channel, a loop, chunk volume.
const Action script[] = {
    {0, Step::Channels, 80},    {0, Step::Play, 5},         {30, Step::Play, 3},
    {31, Step::Play, 3},        {60, Step::Up, 0},          {61, Step::Play, 0},
    {90, Step::Up, 0},          {90, Step::Play, 1},        {120, Step::Up, 0},
    {121, Step::Play, 4},       {150, Step::Down, 0},       {150, Step::Play, 2},
    {200, Step::Down, 0},       {201, Step::Play, 3},       {230, Step::Down, 0},
    {231, Step::Play, 5},       {260, Step::Down, 0},       {262, Step::Play, 1},
    {300, Step::Channels, 128}, {300, Step::Play, 5},       {301, Step::OtherChannel, 2},
    {302, Step::AnyChannel, 3}, {303, Step::AnyChannel, 4}, {360, Step::Loop, 3},
    {380, Step::Chunk, 40},     {381, Step::Play, 3},       {420, Step::Channels, 200},
    {421, Step::Play, 0},       {440, Step::Halt, 0},       {450, Step::Chunk, 128},
    {451, Step::Play, 4},
};
constexpr int Buffers = 620;

std::vector<std::uint8_t> mixed;
std::atomic<int> buffers{0};

void Run(const Action& a) {
  Mix_Chunk* chunk = SoundBank[a.value % SoundCount];
  switch (a.step) {
    case Step::Play:
      PlaySound(static_cast<SoundId>(a.value));
      break;
    case Step::OtherChannel:
      Mix_PlayChannel(4, chunk, 0);
      break;
    case Step::AnyChannel:
      std::fprintf(out, "free channel %d\n", Mix_PlayChannel(-1, chunk, 0));
      break;
    case Step::Loop:
      Mix_PlayChannel(6, chunk, 2);
      break;
    case Step::Up:
      VolumeUp();
      break;
    case Step::Down:
      VolumeDown();
      break;
    case Step::Channels:
      SetChannelVolume(a.value);
      break;
    case Step::Chunk:
      for (Mix_Chunk* c : SoundBank)
        if (c) Mix_VolumeChunk(c, a.value);
      break;
    case Step::Halt:
      Mix_HaltChannel(4);
      break;
  }
}

// Runs in the mixer's thread, under its lock, after each buffer is mixed.
void AfterMix(void*, Uint8* stream, int len) {
  const int n = buffers.load();
  if (n >= Buffers) return;
  mixed.insert(mixed.end(), stream, stream + len);
  for (const Action& a : script)
    if (a.buffer == n) Run(a);
  buffers.store(n + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: mixer_compare DATA-DIR OUT [WAV...]\n", stderr);
    return 2;
  }
  out = std::fopen(argv[2], "wb");
  if (!out) return 2;
  std::vector<std::vector<std::uint8_t>> extra;
  if (chdir(argv[1]) != 0) return 2;
  // The disk driver mixes as fast as it can and throws the result away: the samples are
  // taken after each mix, where both libraries give them in order from the first buffer.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  if (SoundStart() != 0) {
    std::fprintf(stderr, "mixer_compare: audio did not open: %s\n", SDL_GetError());
    return 1;
  }
  int rate = 0, channels = 0;
  Uint16 format = 0;
  std::fprintf(out, "opened %d", Mix_QuerySpec(&rate, &format, &channels));
  std::fprintf(out, " rate %d format %04x channels %d\n", rate, format, channels);
  for (int id = 0; id < SoundCount; ++id) DumpChunk("effect", SoundBank[id]);
  for (int i = 3; i < argc; ++i) {
    Mix_Chunk* c = LoadSound(argv[i]);
    std::fprintf(out, "file %s ", argv[i]);
    DumpChunk("chunk", c);
    if (c) Mix_FreeChunk(c);
  }
  // Kinds SDL_mixer converts itself: 8-bit, stereo, and rates a power of two away.
  static const int kinds[][3] = {{22050, 1, 8}, {22050, 2, 16}, {22050, 2, 8}, {11025, 1, 16}, {44100, 1, 16},
                                 {5512, 2, 8},  {88200, 2, 16}, {11025, 2, 8}, {22000, 1, 16}, {44100, 2, 16}};
  for (const auto& k : kinds) {
    const std::vector<std::uint8_t> w = Wave(k[0], k[1], k[2], 777);
    Mix_Chunk* c = LoadSoundFromMemory(w.data(), w.size());
    std::fprintf(out, "made %d Hz %d channels %d bits ", k[0], k[1], k[2]);
    DumpChunk("chunk", c);
    if (c) Mix_FreeChunk(c);
  }
  Mix_SetPostMix(AfterMix, nullptr);
  for (int waited = 0; buffers.load() < Buffers && waited < 60000; ++waited) SDL_Delay(1);
  Mix_SetPostMix(nullptr, nullptr);
  std::fprintf(out, "buffers %d bytes %zu\n", buffers.load(), mixed.size());
  std::fwrite(mixed.data(), 1, mixed.size(), out);
  SoundShutdown();
  SDL_Quit();
  return std::fclose(out) == 0 && buffers.load() == Buffers ? 0 : 1;
}
