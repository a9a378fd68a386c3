// Sounds SDL 1.2 cannot play right, converted in memory to 16-bit PCM at the mixer's rate.
#include "formats/wav_convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "formats/data_limit.h"
#include "formats/le_bytes.h"
#include "formats/resample.h"

namespace {

// Decides whether a WAV can go to SDL untouched, and otherwise rebuilds it as a 16-bit PCM file in
// memory. PrepareSound checks the header, works out an upper bound for the result and leaves room
// for the new header; Convert then appends the samples behind it. The header is written last,
// because its sizes come from the bytes really appended. In between, samples are floats where full
// scale is 1.0, handled a block at a time so that long sounds need little extra memory.
constexpr std::size_t HeaderSize = 44;
constexpr std::size_t BlockFrames = 1024;
// The old loader's range: files outside it never reached SDL as they were.
constexpr std::uint32_t SdlMaxRate = 48000;

// Halves the larger rate until it is odd or no longer larger. 44100 and 11025 meet after two
// halvings; 48000 against 44100 drops to 24000 and fails.
bool PowerOfTwoApart(std::uint32_t a, std::uint32_t b) {
  if (a < b) std::swap(a, b);
  while (a > b && a % 2 == 0) a /= 2;
  return a == b;
}

float SampleAt(const std::uint8_t* p, const WaveFacts& f) {
  switch (f.bits) {
    case 8:
      // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1.0 and 255 gives about
      // 0.992.
      return static_cast<float>(p[0] - 128) / 128.0f;
    case 16:
      return static_cast<float>(static_cast<std::int16_t>(Le16(p))) / 32768.0f;
    case 24: {
      // The three bytes go into the top of the word so that their sign bit becomes bit 31;
      // dividing by 256 undoes the shift exactly. FF FF FF becomes 0xFFFFFF00, which is -256, and
      // so -1.
      const std::uint32_t u = static_cast<std::uint32_t>(p[0]) << 8 | static_cast<std::uint32_t>(p[1]) << 16 |
                              static_cast<std::uint32_t>(p[2]) << 24;
      return static_cast<float>(static_cast<std::int32_t>(u) / 256) / 8388608.0f;
    }
    default:
      break;
  }
  const std::uint32_t u = Le32(p);
  if (f.encoding == wav_encoding::Float) {
    float x;
    std::memcpy(&x, &u, sizeof x);
    // NaN and infinity become silence, since AppendSample's clamp would let a NaN through to
    // lrint.
    return std::isfinite(x) ? x : 0.0f;
  }
  return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(u)) / 2147483648.0);
}

void AppendSample(std::vector<std::uint8_t>& out, float x) {
  // The range is lopsided: -1.0 gives -32768, which fits, but 1.0 gives 32768, which the next line
  // lowers to 32767.
  const long v = std::lrint(std::clamp(x, -1.0f, 1.0f) * 32768.0f);
  const std::uint32_t s = static_cast<std::uint16_t>(std::min(v, 32767L));
  out.push_back(static_cast<std::uint8_t>(s & 0xFF));
  out.push_back(static_cast<std::uint8_t>(s >> 8));
}

void WriteHeader(std::vector<std::uint8_t>& out, std::uint32_t rate, std::uint32_t channels) {
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(out.size() - HeaderSize);
  std::uint8_t* o = out.data();
  std::memcpy(o, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
  PutLe32(o + 4, dataBytes + 36);
  std::memcpy(o + 8, "WAVEfmt ", 8);
  PutLe32(o + 16, 16);
  PutLe16(o + 20, wav_encoding::Pcm);
  PutLe16(o + 22, channels);
  PutLe32(o + 24, rate);
  PutLe32(o + 28, rate * channels * 2);
  PutLe16(o + 32, channels * 2);
  PutLe16(o + 34, 16);
  std::memcpy(o + 36, "data", 4);
  PutLe32(o + 40, dataBytes);
}

// Decodes, mixes to outChannels, resamples and stores as 16-bit samples,
// a block of frames at a time. Stops at limit samples whatever the converter gives.
bool Convert(const std::uint8_t* data, std::size_t frames, const WaveFacts& f, SoundTarget target,
             std::uint32_t outChannels, std::size_t limit, std::vector<std::uint8_t>& out) {
  const bool sameRate = f.rate == target.rate;
  Resampler resampler(static_cast<int>(outChannels), static_cast<double>(target.rate) / f.rate);
  if (!sameRate && !resampler.Ok()) return false;
  const std::size_t sampleBytes = f.bits / 8;
  std::vector<float> block, resampled;
  std::size_t written = 0;
  // The second condition lets an empty sound through once, so that the resampler still gets its
  // closing call.
  for (std::size_t first = 0; first < frames || (first == 0 && frames == 0); first += BlockFrames) {
    const std::size_t n = std::min(BlockFrames, frames - first);
    block.clear();
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t* frame = data + (first + i) * f.blockAlign;
      const float left = SampleAt(frame, f);
      const float right = f.channels == 2 ? SampleAt(frame + sampleBytes, f) : left;
      if (outChannels == 1) {
        block.push_back(f.channels == 2 ? (left + right) * 0.5f : left);
      } else {
        block.push_back(left);
        block.push_back(right);
      }
    }
    const std::vector<float>* samples = &block;
    if (!sameRate) {
      resampled.clear();
      // The third argument marks the last block: 2500 frames go in as 1024, 1024 and 452, and only
      // the last has first + n reach 2500.
      if (!resampler.Process(block.data(), static_cast<long>(n), first + n >= frames, resampled)) return false;
      samples = &resampled;
    }
    for (float x : *samples) {
      if (written == limit) break;
      AppendSample(out, x);
      ++written;
    }
    if (frames == 0) break;
  }
  return true;
}

}  // namespace

bool SdlPlaysAsIs(const WaveFacts& facts, SoundTarget target) {
  return facts.encoding == wav_encoding::Pcm && !facts.extensible && (facts.bits == 8 || facts.bits == 16) &&
         facts.sdlFindsChunks && facts.rate <= SdlMaxRate && PowerOfTwoApart(facts.rate, target.rate);
}

PreparedSound PrepareSound(const std::uint8_t* bytes, std::size_t size, SoundTarget target) {
  PreparedSound p;
  if (size > MaxDataFileSize) {
    p.fault = WavFault::TooLarge;
    return p;
  }
  p.fault = CheckWaveHeader(bytes, size, &p.facts);
  const WaveFacts& f = p.facts;
  if (p.fault != WavFault::None || target.rate == 0 || SdlPlaysAsIs(f, target)) return p;

  p.converted = true;
  p.outChannels = target.channels >= 2 ? 2 : 1;
  // Rounds down, so an incomplete frame at the end is dropped.
  const std::size_t frames = f.dataLength / f.blockAlign;
  // The converter gives the input's length times the ratio; its last block may round up.
  const std::uint64_t outFrames = (std::uint64_t{frames} * target.rate + f.rate - 1) / f.rate + 1;
  // 1000 frames from 22050 to 44100 Hz give a bound of 2001 frames, in stereo 44 + 2001 * 4 = 8048
  // bytes. The limit is checked before anything is allocated.
  const std::uint64_t outBytes = HeaderSize + outFrames * p.outChannels * 2;
  if (outBytes > MaxDataFileSize) {
    p.fault = WavFault::TooLarge;
    return p;
  }
  p.bytes.reserve(static_cast<std::size_t>(outBytes));
  p.bytes.resize(HeaderSize);
  if (!Convert(bytes + f.dataOffset, frames, f, target, p.outChannels,
               static_cast<std::size_t>(outFrames * p.outChannels), p.bytes)) {
    p.fault = WavFault::TooLarge;
    p.bytes.clear();
    return p;
  }
  WriteHeader(p.bytes, target.rate, p.outChannels);
  return p;
}
