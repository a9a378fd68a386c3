// Every data file missing, empty, cut short, garbage or with a crafted bad header: the game's outcome.
#include <gtest/gtest.h>

#include <SDL_mixer.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "present/bitmap.h"
#include "present/data_file.h"
#include "present/sound.h"
#include "reliability/crafted_files.h"
#include "support/headless_game.h"

namespace {

namespace fs = std::filesystem;

const char* const bitmapFiles[] = {"fondoA.bmp",      "fondoB.bmp",      "pelota.bmp",
                                   "personaje_1.bmp", "personaje_2.bmp", "fuente.bmp"};
// In SoundId order.
const char* const soundFiles[] = {"andar.wav",    "fallo.wav",  "fintiempo.wav",
                                  "cabezazo.wav", "fallo2.wav", "comienzo.wav"};

std::string Original(const std::string& name) {
  std::ifstream in(std::string(PARVONA_DATA_DIR) + "/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Spoil(const DataDir& dir, const std::string& name, const Damage& damage) {
  if (damage.remove) {
    dir.remove(name);
  } else {
    dir.write(name, damage.apply(Original(name)));
  }
}

struct Case {
  std::string file;
  const Damage* damage;
  bool starts;  // the game runs on (without that picture or sound)
};

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const char* f : bitmapFiles)
    for (const Damage& d : BitmapDamage()) cases.push_back({f, &d, std::string(f) == "fondoB.bmp"});
  for (const char* f : soundFiles)
    for (const Damage& d : WaveDamage()) cases.push_back({f, &d, true});
  return cases;
}

// Runs the game on a spoilt copy of data/ until it has either exited or
// started and drawn a few frames: its sound thread exists only once start-up
// has opened audio, after SDL has put in its handler that turns SIGTERM into a
// quit (exit status 0).
RunResult RunGameWith(const Case& c) {
  DataDir dir;
  if (c.damage) Spoil(dir, c.file, *c.damage);
  // Some passes of the main loop too: a bad picture would crash its first blit.
  return RunUntilSecondThread({PARVONA_GAME_BINARY}, dir.path(), {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"},
                              150);
}

TEST(GameBinary, EveryDamagedDataFileGivesItsOutcome) {
  std::vector<Case> cases = AllCases();
  cases.push_back({"intact data", nullptr, true});
  // A run is mostly start-up; a few at a time keep both cores busy.
  constexpr std::size_t Batch = 8;
  for (std::size_t first = 0; first < cases.size(); first += Batch) {
    std::vector<std::future<RunResult>> runs;
    for (std::size_t i = first; i < cases.size() && i < first + Batch; ++i)
      runs.push_back(std::async(std::launch::async, RunGameWith, cases[i]));
    for (std::size_t i = first; i < cases.size() && i < first + Batch; ++i) {
      const Case& c = cases[i];
      const RunResult r = runs[i - first].get();
      SCOPED_TRACE(c.file + (c.damage ? std::string(" ") + c.damage->name : std::string()));
      EXPECT_EQ(r.status, c.starts ? 0 : 1);
      EXPECT_EQ(r.output, "");
    }
  }
}

using DataFileTest = GameTest;

TEST_F(DataFileTest, ADamagedBitmapDoesNotLoad) {
  for (const char* f : bitmapFiles) {
    for (const Damage& d : BitmapDamage()) {
      SCOPED_TRACE(std::string(f) + " " + d.name);
      DataDir dir;
      Spoil(dir, f, d);
      EXPECT_EQ(LoadBitmap(dir.file(f).c_str(), 1), nullptr);
    }
  }
}

TEST_F(DataFileTest, ADamagedSoundSilencesThatEffectAlone) {
  for (int id = 0; id < SoundCount; ++id) {
    for (const Damage& d : WaveDamage()) {
      SCOPED_TRACE(std::string(soundFiles[id]) + " " + d.name);
      Spoil(data, soundFiles[id], d);
      ASSERT_EQ(SoundStart(), 0);
      for (int other = 0; other < SoundCount; ++other) EXPECT_EQ(SoundBank[other] == nullptr, other == id) << other;
      SoundShutdown();
      data.write(soundFiles[id], Original(soundFiles[id]));
    }
  }
}

TEST_F(DataFileTest, AFileAboveTheSizeLimitIsNotRead) {
  // A good bitmap with trailing bytes loads as long as the whole file is within the limit.
  std::string bmp = MakeBmp({});
  bmp.resize(MaxDataFileSize, '\0');
  data.write("fuente.bmp", bmp);
  SDL_Surface* atLimit = LoadBitmap("data/fuente.bmp", 1);
  EXPECT_NE(atLimit, nullptr);
  SDL_FreeSurface(atLimit);
  bmp.push_back('\0');
  data.write("fuente.bmp", bmp);
  EXPECT_EQ(LoadBitmap("data/fuente.bmp", 1), nullptr);
}

}  // namespace
