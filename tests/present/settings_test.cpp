// The settings file: what its text means, where it lives, how it is read and written, and
// what a run keeps.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "present/settings.h"
#include "support/child_process.h"

namespace fs = std::filesystem;

namespace {

// Exercises the settings code from the inside out: first pure text and path functions, then
// reading and writing one file, then a whole run that loads the file at start and saves each
// change. Every test uses the fixture, which gives it a temporary folder and calls ResetSettings
// on both sides, because the current settings outlive a single call. File tests pass a path
// straight in, while run tests must point XDG_CONFIG_HOME at a folder before StartSettings.
constexpr int NoVolume = Settings::NoVolume;

Settings Make(int volume, int scale, bool fullScreen) {
  Settings s;
  s.volume = volume;
  s.scale = scale;
  s.fullScreen = fullScreen;
  return s;
}

// Fields are compared one by one, so a field added to Settings goes unchecked by these tests until
// it gets a line here.
void ExpectSettings(const Settings& got, const Settings& want) {
  EXPECT_EQ(got.volume, want.volume);
  EXPECT_EQ(got.scale, want.scale);
  EXPECT_EQ(got.fullScreen, want.fullScreen);
}

// A literal's bytes, NULs included.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
  // N counts the NUL that closes the literal, so N - 1 drops just that one. The explicit length
  // keeps inner NULs: "a\0b" has N = 4 and gives 3 bytes.
  return std::string(text, N - 1);
}

void Write(const fs::path& path, const std::string& bytes) {
  // The unnamed stream is closed at the end of the statement, so the bytes are in the file before
  // the next read. Missing parent folders are not made; callers create them first.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  return names;
}

// A private temporary folder standing in for XDG_CONFIG_HOME; the variable is put back after.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so it needs a writable string.
    std::string pattern = (fs::temp_directory_path() / "parvona-settings-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    // The value is copied because a later setenv may invalidate getenv's pointer. The optional
    // tells an unset variable from an empty one, so TearDown can restore either.
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfigHome = old;
    ResetSettings();
  }
  void TearDown() override {
    ResetSettings();
    if (oldConfigHome)
      setenv("XDG_CONFIG_HOME", oldConfigHome->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    // The error_code form keeps a failed removal from throwing out of TearDown.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  void UseConfigHome(const fs::path& home) { setenv("XDG_CONFIG_HOME", home.c_str(), 1); }
  fs::path SettingsFile() const { return folder / "parvona" / "settings"; }

  fs::path folder;
  std::optional<std::string> oldConfigHome;
};

TEST_F(SettingsTest, TextTable) {
  // Rows with a bad value expect the default for that key. Some bad values sit close to good ones:
  // 0x28 is 40, an accepted level, so it fails for its notation and not its size, and "2x" would
  // pass if parsing stopped at the first non-digit. Volume 0 is a real choice, distinct from
  // NoVolume.
  const struct {
    const char* name;
    std::string text;
    Settings want;
  } cases[] = {
      {"empty", "", Settings{}},
      {"all three", "volume=80\nscale=2\nfullscreen=1\n", Make(80, 2, true)},
      {"spaces, CRLF, no last newline", "  volume = 120 \r\n\tscale=3\r\nfullscreen=0", Make(120, 3, false)},
      {"silent and the last line wins", "volume=0\nscale=3\nscale=2\n", Make(0, 2, false)},
      {"out of range", "volume=50\nvolume=160\nscale=0\nscale=4\nfullscreen=2\n", Settings{}},
      {"negative", "volume=-40\nscale=-1\nfullscreen=-1\n", Settings{}},
      {"unknown keys and comments kept apart", "colour=blue\n# scale=3\nscale=2\nVolume=40\n",
       Make(NoVolume, 2, false)},
      {"not numbers", "scale=2x\nscale= \nvolume=\nfullscreen=yes\nscale=1.5\nvolume=0x28\n", Settings{}},
      {"no key, no equals", "=1\nfullscreen\n\n", Settings{}},
      {"too large", "scale=99999999999999999999\n", Settings{}},
      {"binary", Bytes("\0\xff=\x01\n\x80scale=2\nscale=3\0\n"), Settings{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSettings(ParseSettings(c.text), c.want);
  }
}

TEST_F(SettingsTest, WrittenTextReadsBackTheSame) {
  for (const Settings& s : {Settings{}, Make(0, 1, false), Make(40, 2, true), Make(120, 3, false)}) {
    const std::string text = FormatSettings(s);
    SCOPED_TRACE(text);
    ExpectSettings(ParseSettings(text), s);
    // Holds in both directions: the default must leave the key out, while level 0 must write it,
    // or a silenced game would come back with no level chosen.
    EXPECT_EQ(text.find("volume") != std::string::npos, s.volume != NoVolume) << "a level never chosen is not written";
  }
}

TEST_F(SettingsTest, PathTable) {
  // An absolute xdg wins, then an absolute home with .config added, else the result is empty. A
  // relative value counts as unset: "relative/cfg" with "/home/p" falls through to the home
  // folder, and "cfg" with "home" leaves nothing.
  const struct {
    const char* xdg;
    const char* home;
    const char* want;
  } cases[] = {
      {"/cfg", "/home/p", "/cfg/parvona/settings"},
      {nullptr, "/home/p", "/home/p/.config/parvona/settings"},
      {"", "/home/p", "/home/p/.config/parvona/settings"},
      {"relative/cfg", "/home/p", "/home/p/.config/parvona/settings"},
      {"/cfg", nullptr, "/cfg/parvona/settings"},
      {nullptr, nullptr, ""},
      {"cfg", "home", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " / " + (c.home ? c.home : "(unset)"));
    EXPECT_EQ(SettingsPath(c.xdg, c.home), c.want);
  }
}

TEST_F(SettingsTest, FilesThatAreNotSettingsGiveTheDefaults) {
  const fs::path file = folder / "settings";
  struct Case {
    const char* name;
    std::function<void()> make;
    Settings want;
  };
  // Each row holds a function, not a file, so its content is made only when its turn comes. The
  // overlong row opens with a valid scale=2 and still expects defaults: its 5008 bytes are refused
  // whole, not cut and parsed.
  const Case cases[] = {
      {"missing", [] {}, Settings{}},
      {"empty", [&] { Write(file, ""); }, Settings{}},
      {"good", [&] { Write(file, "volume=40\nscale=3\nfullscreen=1\n"); }, Make(40, 3, true)},
      {"damaged", [&] { Write(file, Bytes("\x89PNG\r\n\x1a\n\0\0scale=\xff\xfe")); }, Settings{}},
      {"far too long", [&] { Write(file, "scale=2\n" + std::string(5000, '#')); }, Settings{}},
      {"a folder", [&] { fs::create_directory(file); }, Settings{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    // Clears what the row before left, whether file or folder; a path that does not exist is no
    // error here.
    fs::remove_all(file, ignored);
    c.make();
    ExpectSettings(ReadSettings(file.string()), c.want);
  }
}

TEST_F(SettingsTest, WritingMakesTheFoldersAndReplacesTheFileWhole) {
  // None of a, b and parvona exists yet, so the first write has to create all three.
  const fs::path file = folder / "a" / "b" / "parvona" / "settings";
  ASSERT_TRUE(WriteSettings(file.string(), Make(80, 2, false)));
  EXPECT_EQ(ReadFile(file.string()), FormatSettings(Make(80, 2, false)));
  // A second name for the old file: writing in place would change what it shows too.
  const fs::path oldName = folder / "old";
  // Both names share one file on disk. A rename moves only the first name to new content, so the
  // link still shows volume 80 and scale 2.
  fs::create_hard_link(file, oldName);
  ASSERT_TRUE(WriteSettings(file.string(), Make(0, 3, true)));
  ExpectSettings(ReadSettings(file.string()), Make(0, 3, true));
  EXPECT_EQ(ReadFile(oldName.string()), FormatSettings(Make(80, 2, false))) << "the new file came by a rename";
  EXPECT_EQ(Names(file.parent_path()), std::vector<std::string>{"settings"}) << "no temporary file is left behind";
}

TEST_F(SettingsTest, AWriteThatCannotHappenLeavesEverythingAsItWas) {
  // Root writes into read-only folders, so each case blocks the write by what is in the way.
  const fs::path plainFile = folder / "plain";
  Write(plainFile, "not a folder");
  const fs::path folderInTheWay = folder / "in-the-way" / "settings";
  fs::create_directories(folderInTheWay);
  // The first path needs a folder where a plain file stands; the second has a folder where the
  // file itself should go.
  for (const fs::path& path : {plainFile / "parvona" / "settings", folderInTheWay}) {
    SCOPED_TRACE(path.string());
    EXPECT_FALSE(WriteSettings(path.string(), Make(40, 2, true)));
  }
  EXPECT_EQ(ReadFile(plainFile.string()), "not a folder");
  EXPECT_TRUE(fs::is_empty(folderInTheWay));
  // A write that gets as far as a temporary file must also remove it when the last step fails.
  EXPECT_EQ(Names(folderInTheWay.parent_path()), std::vector<std::string>{"settings"});
  EXPECT_FALSE(WriteSettings("settings", Settings{})) << "a path without a folder";
}

TEST_F(SettingsTest, AKeptRunReadsAtStartAndWritesEachChange) {
  UseConfigHome(folder);
  fs::create_directories(SettingsFile().parent_path());
  // No volume line, so the level must come out as NoVolume, and the unknown key must not stop
  // scale=2 from loading.
  Write(SettingsFile(), "scale=2\nunknown=1\n");
  StartSettings(true);
  ASSERT_TRUE(SettingsKept());
  ExpectSettings(CurrentSettings(), Make(NoVolume, 2, false));

  RememberVolume(120);
  // Read back from disk at once: the change is saved by the call itself, with the scale loaded at
  // start kept beside it.
  ExpectSettings(ReadSettings(SettingsFile().string()), Make(120, 2, false));
  RememberWindow(3, true);
  ExpectSettings(ReadSettings(SettingsFile().string()), Make(120, 3, true));
  // Nothing changed, nothing written.
  fs::remove(SettingsFile());
  // With the file gone, any write would bring it back, so its absence proves that repeating the
  // same values skips the write.
  RememberVolume(120);
  RememberWindow(3, true);
  EXPECT_FALSE(fs::exists(SettingsFile()));
}

TEST_F(SettingsTest, ARunThatDoesNotKeepThemReadsAndWritesNothing) {
  UseConfigHome(folder);
  fs::create_directories(SettingsFile().parent_path());
  // Level 0 differs from the default, so a read would show in CurrentSettings and a write would
  // change these bytes.
  Write(SettingsFile(), "volume=0\n");
  StartSettings(false);
  EXPECT_FALSE(SettingsKept());
  ExpectSettings(CurrentSettings(), Settings{});
  RememberVolume(80);
  RememberWindow(2, true);
  EXPECT_EQ(ReadFile(SettingsFile().string()), "volume=0\n");
}

TEST_F(SettingsTest, AFailedWriteLosesOnlyTheChangeOnDisk) {
  const fs::path plainFile = folder / "plain";
  Write(plainFile, "x");
  // The config home is a plain file, so no folder can be made below it: the read gives defaults
  // and both later writes fail.
  UseConfigHome(plainFile);
  StartSettings(true);
  ExpectSettings(CurrentSettings(), Settings{});
  RememberVolume(80);
  RememberWindow(2, false);
  // The run goes on with what the player chose.
  ExpectSettings(CurrentSettings(), Make(80, 2, false));
  EXPECT_EQ(ReadFile(plainFile.string()), "x");
}

}  // namespace
