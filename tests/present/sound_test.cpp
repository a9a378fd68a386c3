// Sound: the effect channel, missing effects, the volume steps, and a game without audio.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <cstdlib>

#include "support/headless_game.h"

namespace {

// Drives the game's sound calls and then asks SDL_mixer what really happened: each channel's
// volume, the chunk on channel 1, and whether it plays. Most tests begin with StartLikeTheGame;
// any change to the data folder has to come before it, since the bank is filled at start-up.
// TearDown shuts sound down before the base fixture's own teardown.
class SoundTest : public GameTest {
 protected:
  void TearDown() override {
    SoundShutdown();
    GameTest::TearDown();
  }
  static Mix_Chunk* Bank(SoundId id) { return SoundBank[static_cast<int>(id)]; }
  // Start-up's own order: sound, then every channel at 80.
  void StartLikeTheGame() {
    ASSERT_EQ(SoundStart(), 0);
    SetChannelVolume(80);
  }
};

TEST_F(SoundTest, VolumeStepsFromStartUp) {
  StartLikeTheGame();
  // The master level starts at 40 although the channels are at 80. Keys step the master by 40, so
  // the first VolumeUp gives 80 and the channels stay as loud as they were. Steps stop at 0 and
  // 120.
  EXPECT_EQ(MasterVolume(), 40);
  EXPECT_EQ(Mix_Volume(1, -1), 80);
  const struct {
    void (*key)();
    int level;
  } steps[] = {{VolumeUp, 80},   {VolumeUp, 120}, {VolumeUp, 120}, {VolumeDown, 80},
               {VolumeDown, 40}, {VolumeDown, 0}, {VolumeDown, 0}, {VolumeUp, 40}};
  int i = 0;
  for (const auto& s : steps) {
    s.key();
    EXPECT_EQ(MasterVolume(), s.level) << "step " << i;
    for (int channel = 0; channel < 8; ++channel) {
      // A volume of -1 only queries the channel and changes nothing.
      EXPECT_EQ(Mix_Volume(channel, -1), s.level) << "step " << i;
    }
    ++i;
  }
}

TEST_F(SoundTest, FirstVolumeDownSilences) {
  StartLikeTheGame();
  VolumeDown();
  // The step goes from the master's 40 to 0, so channels drop from 80 straight to silence.
  EXPECT_EQ(Mix_Volume(1, -1), 0);
}

TEST_F(SoundTest, AMissingEffectIsSilentAlone) {
  data.remove("fallo.wav");
  StartLikeTheGame();
  EXPECT_EQ(Bank(SoundId::PointScored), nullptr);
  for (int id = 0; id < SoundCount; ++id) {
    if (id != static_cast<int>(SoundId::PointScored)) {
      EXPECT_NE(SoundBank[id], nullptr) << id;
    }
  }
  PlaySound(SoundId::PointScored);
  EXPECT_EQ(Mix_Playing(1), 0);
  PlaySound(SoundId::HeaderHit);
  EXPECT_EQ(Mix_Playing(1), 1);
}

TEST_F(SoundTest, ANewEffectCutsTheOneBefore) {
  StartLikeTheGame();
  PlaySound(SoundId::MatchOver);
  EXPECT_EQ(Mix_GetChunk(1), Bank(SoundId::MatchOver));
  PlaySound(SoundId::HeaderHit);
  EXPECT_EQ(Mix_GetChunk(1), Bank(SoundId::HeaderHit));
  // Channel -1 counts all playing channels, so an effect sent to a second one would give 2.
  EXPECT_EQ(Mix_Playing(-1), 1) << "one effect channel only";
}

TEST_F(SoundTest, WithoutAudioTheGameGoesOnSilently) {
  const char* previous = std::getenv("SDL_AUDIODRIVER");
  const std::string saved = previous ? previous : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_EQ(SoundStart(), 1);
  setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  for (SoundId id : {SoundId::ModeSwitch, SoundId::HeaderHit, SoundId::GameStart}) PlaySound(id);
  EXPECT_EQ(Bank(SoundId::HeaderHit), nullptr);
  // The level still moves without a device: 40 up to 80, then down to 40, 0, and held at 0.
  SetMasterVolume(40);
  SetChannelVolume(80);
  VolumeUp();
  EXPECT_EQ(MasterVolume(), 80);
  VolumeDown();
  VolumeDown();
  VolumeDown();
  EXPECT_EQ(MasterVolume(), 0);
  EXPECT_EQ(sounds.size(), 3u) << "requests are still seen by the hook";
}

}  // namespace
