// What the player hears: the start jingle at the start-up volume, and the volume keys' effect on later sounds.
#include <X11/keysym.h>

#include <sstream>

#include "audio.h"
#include "game_run.h"

namespace {

// Start-up plays every channel at 80 of 128 while the master volume is 40.
constexpr int StartVolume = 80;
// The disk driver writes through a stdio buffer: data this far back may be unwritten yet.
constexpr size_t Unflushed = 4096;

class SoundTest : public GameRun {
 protected:
  void SetUp() override {
    GameRun::SetUp();
    if (HasFatalFailure()) return;
    jingle = LoadEffect(std::string(PARVONA_SOURCE_DIR) + "/data/comienzo.wav");
    modeSound = LoadEffect(std::string(PARVONA_SOURCE_DIR) + "/data/andar.wav");
    ASSERT_FALSE(jingle.empty() || modeSound.empty()) << "the game's sounds could not be read";
    diskSound = true;
    StartGame();
    ASSERT_NE(WaitForWindow(), 0u);
    const Art& art = GameArt();
    ASSERT_TRUE(ShowsCourt(WaitForCourt(art.courtA, art.courtB, "VsCpu court", StartLimitMs), art.courtA, art.courtB));
  }

  // Waits until the audio file holds at least n samples; returns them.
  std::vector<int16_t> AudioUpTo(size_t n, const std::string& what) {
    std::vector<int16_t> samples;
    const int limit = StartLimitMs + static_cast<int>(n / 10);
    const bool got = WaitFor(limit, [&] {
      samples = ReadSamples(audioPath);
      return samples.size() >= n;
    });
    EXPECT_TRUE(got) << "expected " << n << " samples of sound (" << what << ") within " << limit
                     << " ms; the game wrote " << samples.size();
    return samples;
  }

  // Checks the start jingle; returns the sample index after it.
  size_t CheckJingle() {
    std::vector<int16_t> samples;
    WaitFor(StartLimitMs, [&] {
      samples = ReadSamples(audioPath);
      return FirstSound(samples, 0) < samples.size();
    });
    const size_t onset = FirstSound(samples, 0);
    const std::vector<int16_t> expected = AtVolume(jingle, StartVolume);
    const size_t lead = FirstSound(expected, 0);  // quiet start samples that scale to 0
    EXPECT_LT(onset, samples.size()) << "expected the start jingle after start-up; " << samples.size()
                                     << " samples written, all silent";
    if (onset >= samples.size() || onset < lead) return samples.size();
    const size_t at = onset - lead;
    samples = AudioUpTo(at + jingle.size() + Unflushed, "the whole start jingle");
    const double gain = GainAt(samples, at, jingle);
    EXPECT_NEAR(gain, StartVolume / 128.0, 0.02)
        << "the jingle plays at channel volume " << StartVolume << "; level seen " << gain * 128 << "/128";
    EXPECT_NEAR(Peak(samples, at, at + jingle.size()), Peak(expected, 0, expected.size()), 1) << "the jingle's peak";
    return at + jingle.size();
  }

  // Releases a volume key, then switches mode (its sound plays at the release
  // and again when the switch is carried out); returns the peak of the audio
  // written from just before the keys until the sounds are over.
  int EffectPeakAfter(unsigned long volumeKey, size_t quietFrom, bool* twoPlayer) {
    const size_t mark = AudioUpTo(quietFrom + Unflushed, "quiet before the keys").size();
    Tap(volumeKey);
    Tap(XK_m);
    *twoPlayer = !*twoPlayer;
    const Art& art = GameArt();
    WaitForCourt(*twoPlayer ? art.courtB : art.courtA, *twoPlayer ? art.courtA : art.courtB, "court after releasing M",
                 ReactLimitMs);
    const size_t atSwitch = ReadSamples(audioPath).size();
    end = atSwitch + 2 * modeSound.size() + 2 * Unflushed;
    const std::vector<int16_t> samples = AudioUpTo(end, "the mode-switch sound");
    return Peak(samples, mark, end);
  }
  int PeakAt(int volume) const {
    const std::vector<int16_t> scaled = AtVolume(modeSound, volume);
    return Peak(scaled, 0, scaled.size());
  }

  std::vector<int16_t> jingle;
  std::vector<int16_t> modeSound;
  size_t end = 0;
};

TEST_F(SoundTest, JingleThenVolumeKeysScaleLaterSounds) {
  const size_t afterJingle = CheckJingle();
  bool twoPlayer = false;
  // Master volume 40 -> 80 (as loud as start-up), -> 40, -> 0.
  const struct {
    unsigned long key;
    const char* name;
    int volume;
  } steps[] = {{XK_KP_Add, "+", 80}, {XK_minus, "-", 40}, {XK_minus, "-", 0}};
  size_t quietFrom = afterJingle;
  int previous = 1 << 16;
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string("volume key ") + step.name + ", expected volume " + std::to_string(step.volume));
    const int peak = EffectPeakAfter(step.key, quietFrom, &twoPlayer);
    if (HasFailure()) return;
    EXPECT_NEAR(peak, PeakAt(step.volume), 1) << "peak of the mode-switch sound";
    EXPECT_LT(peak, previous) << "each volume-down step makes the sound quieter";
    previous = peak;
    quietFrom = end;
  }
}

TEST_F(SoundTest, FirstVolumeDownSilencesLaterSounds) {
  const size_t afterJingle = CheckJingle();
  bool twoPlayer = false;
  const int peak = EffectPeakAfter(XK_minus, afterJingle, &twoPlayer);
  EXPECT_EQ(peak, 0) << "right after start-up the master volume is 40, so the first step down reaches 0";
}

}  // namespace
