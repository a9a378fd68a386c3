// Sound for the end-to-end tests: the game's effects as the mixer holds them, and what the disk driver wrote.
#include "audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "support/child_process.h"

// Decodes a WAV file to mono 16-bit samples at 22050 Hz, in native byte order. A failed load or
// conversion returns an empty vector.
std::vector<int16_t> LoadEffect(const std::string& path) {
  std::vector<int16_t> samples;
  SDL_AudioSpec spec;
  Uint8* data = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV(path.c_str(), &spec, &data, &length)) return samples;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, 1, 22050) >= 0) {
    // SDL converts in place, so the buffer needs room for len_mult times the source, not just its
    // own length.
    std::vector<Uint8> buffer(static_cast<size_t>(length) * static_cast<size_t>(cvt.len_mult) + 16);
    std::memcpy(buffer.data(), data, length);
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(length);
    if (SDL_ConvertAudio(&cvt) == 0) {
      samples.resize(static_cast<size_t>(cvt.len_cvt) / 2);
      std::memcpy(samples.data(), buffer.data(), samples.size() * 2);
    }
  }
  SDL_FreeWAV(data);
  return samples;
}

// Expects headerless 16-bit samples in native byte order; an odd last byte is dropped.
std::vector<int16_t> ReadSamples(const std::string& path) {
  const std::string bytes = ReadFile(path);
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

std::vector<int16_t> AtVolume(const std::vector<int16_t>& effect, int volume) {
  std::vector<int16_t> scaled;
  scaled.reserve(effect.size());
  // The mixer scales by volume / 128, truncating toward zero.
  for (int16_t s : effect) scaled.push_back(static_cast<int16_t>(s * volume / 128));
  return scaled;
}

// Covers from up to but not including to, and stops early at the end of the samples. Widening to
// int first lets -32768 give 32768.
int Peak(const std::vector<int16_t>& samples, size_t from, size_t to) {
  int peak = 0;
  for (size_t i = from; i < to && i < samples.size(); ++i)
    peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
  return peak;
}

// Returns samples.size() when nothing but silence follows.
size_t FirstSound(const std::vector<int16_t>& samples, size_t from) {
  size_t i = from;
  while (i < samples.size() && samples[i] == 0) ++i;
  return i;
}

// Least-squares fit of the effect to the recording at that offset: an exact copy gives 1.0, one at
// half volume about 0.5. Only the overlapping part counts, and a silent effect or no overlap gives
// 0.
double GainAt(const std::vector<int16_t>& samples, size_t at, const std::vector<int16_t>& effect) {
  double cross = 0.0;
  double energy = 0.0;
  for (size_t i = 0; i < effect.size() && at + i < samples.size(); ++i) {
    cross += static_cast<double>(samples[at + i]) * effect[i];
    energy += static_cast<double>(effect[i]) * effect[i];
  }
  return energy > 0.0 ? cross / energy : 0.0;
}
