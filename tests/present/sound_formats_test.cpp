// Sounds as sox and ffmpeg write them: every kind loads, and plays at its pitch, length and level.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "present/data_file.h"
#include "formats/wav_convert.h"
#include "support/headless_game.h"
#include "support/tool_files.h"

namespace {

constexpr double MixerRate = 22050;
// Start-up plays every channel at 80 of 128; the tones are at half of full scale.
constexpr double Peak = 32768 * 0.5 * 80 / 128;

class SoundFormatsTest : public GameTest {
 protected:
  void TearDown() override {
    SoundShutdown();
    GameTest::TearDown();
  }

  // Plays a file as the start sound, the way start-up does, through SDL's disk
  // driver; returns every sample it wrote.
  std::vector<std::int16_t> PlayThroughDisk(const std::string& wav) {
    data.write("comienzo.wav", wav);
    const std::string out = data.path() + "/audio.raw";
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    const bool hadDriver = driver != nullptr;
    const std::string saved = hadDriver ? driver : "";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    // Without it the driver waits 150 ms for each 128-frame buffer.
    setenv("SDL_DISKAUDIODELAY", "5", 1);
    std::vector<std::int16_t> samples;
    if (SoundStart() == 0) {
      SetChannelVolume(80);
      PlaySound(SoundId::GameStart);
      for (int i = 0; i < 2000 && Mix_Playing(1); ++i) SDL_Delay(5);
      SDL_Delay(50);  // a few more buffers of silence after it
      SoundShutdown();
      std::ifstream in(out, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      samples.resize(bytes.size() / 2);
      std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (hadDriver) {
      setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
      unsetenv("SDL_AUDIODRIVER");
    }
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    return samples;
  }
};

TEST_F(SoundFormatsTest, EveryKindTheToolsWriteLoads) {
  ASSERT_EQ(SoundStart(), 0);
  const struct {
    const char* file;
    bool converted;  // false: SDL gets the file's own bytes
    double seconds;
  } cases[] = {
      {"tone440-48k.wav", true, 0.05},          {"tone440-96k.wav", true, 0.05},
      {"tone440-192k-stereo.wav", true, 0.01},  {"tone440-8k.wav", true, 0.05},
      {"tone440-24bit.wav", true, 0.05},        {"tone440-24bit-plain.wav", true, 0.05},
      {"tone440-32bit.wav", true, 0.05},        {"tone440-float.wav", true, 0.05},
      {"tone440-float-ext.wav", true, 0.05},    {"tone440-48k-stereo-24bit.wav", true, 0.05},
      {"tone440-44k1-stereo.wav", false, 0.05},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = ReadFixture(c.file);
    ASSERT_FALSE(file.empty());
    const PreparedSound p = PrepareSound(Bytes(file), file.size(), {22050, 1});
    EXPECT_EQ(p.fault, WavFault::None);
    EXPECT_EQ(p.converted, c.converted);
    // A mixer that takes every kind itself (the browser's) gets every file as it is.
    const PreparedSound asItIs = PrepareSound(Bytes(file), file.size(), {0, 0});
    EXPECT_EQ(asItIs.fault, WavFault::None);
    EXPECT_FALSE(asItIs.converted);
    Mix_Chunk* chunk = LoadSoundFromMemory(Bytes(file), file.size());
    ASSERT_NE(chunk, nullptr);
    EXPECT_NEAR(chunk->alen / 2.0, c.seconds * MixerRate, 1.5) << "samples at 22050 Hz mono";
    Mix_FreeChunk(chunk);
  }
}

// The tone in the driver's output: where it sounds, its pitch from the rising
// zero crossings (interpolated), and its peak.
struct Tone {
  double samples = 0;
  double hertz = 0;
  int peak = 0;
};

Tone Measure(const std::vector<std::int16_t>& s) {
  Tone t;
  std::size_t first = 0, last = s.size();
  while (first < s.size() && s[first] == 0) ++first;
  while (last > first && s[last - 1] == 0) --last;
  if (last - first < 64) return t;
  t.samples = static_cast<double>(last - first);
  // Away from the ends, where the resampler's filter rings.
  double firstCrossing = -1, lastCrossing = -1;
  int crossings = 0;
  for (std::size_t i = first + 16; i + 1 < last - 16; ++i) {
    t.peak = std::max(t.peak, std::abs(static_cast<int>(s[i])));
    if (s[i] < 0 && s[i + 1] >= 0) {
      const double at = static_cast<double>(i) + s[i] / static_cast<double>(s[i] - s[i + 1]);
      if (firstCrossing < 0) firstCrossing = at;
      lastCrossing = at;
      ++crossings;
    }
  }
  if (crossings > 1) t.hertz = (crossings - 1) * MixerRate / (lastCrossing - firstCrossing);
  return t;
}

TEST_F(SoundFormatsTest, EveryKindPlaysAt440HzForItsLengthAndLevel) {
  const struct {
    const char* file;
    double seconds;
  } cases[] = {
      {"tone440-48k.wav", 0.05},   {"tone440-96k.wav", 0.05},       {"tone440-192k-stereo.wav", 0.01},
      {"tone440-8k.wav", 0.05},    {"tone440-24bit.wav", 0.05},     {"tone440-32bit.wav", 0.05},
      {"tone440-float.wav", 0.05}, {"tone440-float-ext.wav", 0.05}, {"tone440-48k-stereo-24bit.wav", 0.05},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Tone t = Measure(PlayThroughDisk(ReadFixture(c.file)));
    EXPECT_NEAR(t.hertz, 440.0, 440.0 * 0.005);
    EXPECT_NEAR(t.samples, c.seconds * MixerRate, c.seconds * MixerRate * 0.005 + 1);
    EXPECT_NEAR(t.peak, Peak, Peak * 0.01);
  }
}

// A field of a real file changed; offsets are those of the format chunk right after the RIFF header.
std::string With16(std::string f, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 2; ++i) f[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return f;
}
std::string With32(std::string f, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) f[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return f;
}

// A real 8000 Hz file with its samples stretched to a given size with silence.
std::string EightKilohertzOf(std::size_t dataBytes) {
  const std::string tone = ReadFixture("tone440-8k.wav");
  std::string f = tone.substr(0, 44) + std::string(dataBytes, '\0');
  f = With32(f, 4, static_cast<std::uint32_t>(f.size() - 8));
  return With32(f, 40, static_cast<std::uint32_t>(dataBytes));
}

TEST_F(SoundFormatsTest, AbsurdHeadersAreRefusedWithTheirReason) {
  ASSERT_EQ(SoundStart(), 0);
  // sox's 24-bit file is extensible: tag at 20, channels 22, rate 24, byte rate 28,
  // block 32, bits 34, extension size 36, valid bits 38, sub-format 44, GUID tail 46.
  const std::string ext = ReadFixture("tone440-24bit.wav"), flt = ReadFixture("tone440-float.wav");
  ASSERT_FALSE(ext.empty() || flt.empty());
  const struct {
    const char* name;
    std::string file;
    WavFault fault;
  } cases[] = {
      {"extension size 0", With16(ext, 36, 0), WavFault::Extension},
      {"a sub-format GUID of another kind", With16(ext, 50, 0x1234), WavFault::Extension},
      {"MS-ADPCM as the sub-format", With16(ext, 44, 2), WavFault::Encoding},
      {"32 valid bits in 24", With16(ext, 38, 32), WavFault::Bits},
      {"64-bit float", With16(flt, 34, 64), WavFault::Bits},
      {"6 channels", With16(ext, 22, 6), WavFault::Channels},
      {"rate 0", With32(ext, 24, 0), WavFault::Rate},
      {"rate 4 GHz", With32(ext, 24, 0xFFFFFFFF), WavFault::Rate},
      {"rate 200 kHz", With32(With32(ext, 24, 200000), 28, 600000), WavFault::Rate},
      {"block align 0", With16(ext, 32, 0), WavFault::BlockAlign},
      {"byte rate off by one", With32(ext, 28, 22050 * 3 + 1), WavFault::ByteRate},
      {"data longer than the file", With32(ext, 76, 0x7FFFFFFF), WavFault::Chunk},
      // 6 MiB at 8000 Hz is 16.5 MiB at 22050 Hz.
      {"above the limit once converted", EightKilohertzOf(6u << 20), WavFault::TooLarge},
      {"above the limit as a file", EightKilohertzOf(MaxDataFileSize), WavFault::TooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> exact(c.file.begin(), c.file.end());
    const PreparedSound p = PrepareSound(exact.data(), exact.size(), {22050, 1});
    EXPECT_EQ(p.fault, c.fault);
    EXPECT_TRUE(p.bytes.empty());
    EXPECT_EQ(LoadSoundFromMemory(exact.data(), exact.size()), nullptr);
  }
  // Just under the limit once converted, it loads.
  const std::string longest = EightKilohertzOf(5u << 20);
  Mix_Chunk* chunk = LoadSoundFromMemory(Bytes(longest), longest.size());
  ASSERT_NE(chunk, nullptr);
  EXPECT_NEAR(chunk->alen / 2.0, (5u << 20) / 2.0 * 22050 / 8000, 2);
  Mix_FreeChunk(chunk);
}

}  // namespace
