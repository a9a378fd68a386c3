// Every data file missing, empty, cut short, garbage or with a crafted bad header: the game's outcome.
#include <gtest/gtest.h>

#include <SDL_mixer.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "assets/data_files.h"
#include "present/bitmap.h"
#include "present/data_file.h"
#include "present/sound.h"
#include "support/crafted_files.h"
#include "support/headless_game.h"

namespace {

namespace fs = std::filesystem;

// A data file's name inside data/.
std::string NameOf(int file) { return std::string(DataFileAt(file).path).substr(5); }
std::vector<std::string> Names(int first, int end) {
  std::vector<std::string> names;
  for (int f = first; f < end; ++f) names.push_back(NameOf(f));
  return names;
}
const std::vector<std::string> bitmapFiles = Names(0, BitmapFileCount);
// In SoundId order.
const std::vector<std::string> soundFiles = Names(BitmapFileCount, DataFileCount);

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
  for (const std::string& f : bitmapFiles)
    for (const Damage& d : BitmapDamage()) cases.push_back({f, &d, f == "fondoB.bmp"});
  for (const std::string& f : soundFiles)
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

// Every case and the intact data through `run`, a few at a time (a run is
// mostly start-up, so that keeps both cores busy); results in case order.
std::vector<std::pair<Case, RunResult>> RunEveryCase(RunResult (*run)(const Case&)) {
  std::vector<Case> cases = AllCases();
  cases.push_back({"intact data", nullptr, true});
  std::vector<std::pair<Case, RunResult>> results;
  constexpr std::size_t Batch = 8;
  for (std::size_t first = 0; first < cases.size(); first += Batch) {
    std::vector<std::future<RunResult>> runs;
    for (std::size_t i = first; i < cases.size() && i < first + Batch; ++i)
      runs.push_back(std::async(std::launch::async, run, cases[i]));
    for (std::size_t i = first; i < cases.size() && i < first + Batch; ++i)
      results.emplace_back(cases[i], runs[i - first].get());
  }
  return results;
}

std::string CaseName(const Case& c) { return c.file + (c.damage ? std::string(" ") + c.damage->name : std::string()); }

TEST(GameBinary, EveryDamagedDataFileGivesItsOutcome) {
  for (const auto& [c, r] : RunEveryCase(RunGameWith)) {
    SCOPED_TRACE(CaseName(c));
    EXPECT_EQ(r.status, c.starts ? 0 : 1);
    EXPECT_EQ(r.output, "");
  }
}

// parvona-check on the same spoilt folder, from inside it as a player would run it.
RunResult CheckWith(const Case& c) {
  DataDir dir;
  if (c.damage) Spoil(dir, c.file, *c.damage);
  return RunProgram({PARVONA_CHECK_BINARY}, dir.path(), {});
}

// The game's outcomes above, as parvona-check foretells them: 1 where the game
// does not start, 2 where it starts without that picture or sound.
TEST(CheckTool, AgreesWithTheGameOnEveryDamagedDataFile) {
  for (const auto& [c, r] : RunEveryCase(CheckWith)) {
    SCOPED_TRACE(CaseName(c));
    EXPECT_EQ(r.status, !c.damage ? 0 : c.starts ? 2 : 1) << r.output;
    if (!c.damage) continue;
    const std::string prefix = "\ndata/" + c.file + ": ";
    const std::size_t at = ("\n" + r.output).find(prefix);
    ASSERT_NE(at, std::string::npos) << r.output;
    const std::string line = r.output.substr(at, r.output.find('\n', at) - at);
    EXPECT_EQ(line.find("used as is"), std::string::npos) << line;
    EXPECT_EQ(line.find("when loaded"), std::string::npos) << line;
  }
}

using DataFileTest = GameTest;

TEST_F(DataFileTest, ADamagedBitmapDoesNotLoad) {
  for (const std::string& f : bitmapFiles) {
    for (const Damage& d : BitmapDamage()) {
      SCOPED_TRACE(f + " " + d.name);
      DataDir dir;
      Spoil(dir, f, d);
      EXPECT_EQ(LoadBitmap(dir.file(f).c_str(), 1), nullptr);
    }
  }
}

TEST_F(DataFileTest, ADamagedSoundSilencesThatEffectAlone) {
  for (int id = 0; id < SoundCount; ++id) {
    for (const Damage& d : WaveDamage()) {
      SCOPED_TRACE(soundFiles[id] + " " + d.name);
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
