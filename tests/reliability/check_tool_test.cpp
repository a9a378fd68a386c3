// parvona-check on folders a modder might have: what it says of each file, and its exit status.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/headless_game.h"
#include "support/tool_files.h"

namespace {

// Runs the parvona-check program on temporary data folders and compares its exit status and
// printed lines with what is expected. A test usually takes a fresh DataDir, removes or replaces
// files in it, calls Check, and searches the output through LinesAbout or LastLine. Status 0 means
// every file is used as it is, 1 that the game will not start, and 2 that it starts with something
// missing or not shown as meant.
RunResult Check(const std::string& dir) { return RunProgram({PARVONA_CHECK_BINARY, dir}, dir, {}); }

// The lines parvona-check wrote about one file.
std::string LinesAbout(const std::string& output, const std::string& file) {
  // A file can have several lines, a verdict and then notes, and all are kept in order. With none
  // the result is empty, so a search in it fails the test. Summary lines that name a file without
  // the colon are left out.
  std::istringstream in(output);
  std::string line, found;
  while (std::getline(in, line))
    if (line.rfind("data/" + file + ": ", 0) == 0) found += line + "\n";
  return found;
}

const char* const allFiles[] = {"fondoA.bmp",      "fondoB.bmp",   "pelota.bmp", "personaje_1.bmp",
                                "personaje_2.bmp", "fuente.bmp",   "andar.wav",  "fallo.wav",
                                "fintiempo.wav",   "cabezazo.wav", "fallo2.wav", "comienzo.wav"};

TEST(CheckTool, TheGamesOwnDataIsUsedAsItIs) {
  DataDir dir;
  const RunResult r = Check(dir.path());
  EXPECT_EQ(r.status, 0) << r.output;
  for (const char* f : allFiles) {
    SCOPED_TRACE(f);
    const std::string about = LinesAbout(r.output, f);
    EXPECT_NE(about.find("used as is"), std::string::npos) << about;
    // LinesAbout ends each line with one newline, so the count is the number of lines about the
    // file.
    EXPECT_EQ(std::count(about.begin(), about.end(), '\n'), 1) << "no notes on the game's own files: " << about;
  }
  EXPECT_NE(r.output.find("the game will start with all 12 files"), std::string::npos);
}

TEST(CheckTool, AFileTheGameCannotUseIsNamedWithWhatTheGameDoesWithoutIt) {
  // Status follows the file's role: without pelota.bmp the game cannot start, so 1; without the
  // second court or a sound it goes on, so 2. A file of the wrong kind counts like a missing one
  // but gets its own advice.
  const struct {
    const char* file;
    const char* replacement;  // a fixture, or null to remove the file
    int status;
    const char* says;
  } cases[] = {
      {"pelota.bmp", nullptr, 1, "missing; put one there: docs/modding.md says what it holds"},
      {"pelota.bmp", "not-a-bitmap.jpg", 1,
       "JPEG data, not a bitmap; save it as BMP: convert in.jpg -type truecolor BMP3:out.bmp "
       "(without it the game does not start)"},
      {"fondoB.bmp", nullptr, 2, "(without it the TwoPlayer court is black)"},
      {"fallo.wav", nullptr, 2, "(without it points are silent)"},
      {"comienzo.wav", "court-rle8.bmp", 2,
       "a BMP picture, not a WAV sound; save it as a 16-bit PCM WAV: sox in.wav -r 22050 -c 1 -b 16 out.wav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.says);
    // A new folder for each row, so damage from one row cannot change the status of the next.
    DataDir dir;
    if (c.replacement) {
      dir.write(c.file, ReadFixture(c.replacement));
    } else {
      dir.remove(c.file);
    }
    const RunResult r = Check(dir.path());
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_NE(LinesAbout(r.output, c.file).find(c.says), std::string::npos) << r.output;
    // The newline right after the name matters: lines about a file have a colon there, so only the
    // summary's list can match.
    EXPECT_NE(r.output.find(std::string("data/") + c.file + "\n"), std::string::npos) << "named in the summary";
  }
}

TEST(CheckTool, AFolderWithoutDataSaysWhereTheGameLooks) {
  DataDir dir;
  // The folder lies inside a good data/ but has none of its own, so the tool must not find the
  // files by looking further up.
  const std::string empty = dir.path() + "/data/empty";
  ASSERT_EQ(mkdir(empty.c_str(), 0700), 0);
  const RunResult r = Check(empty);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("has no data/ folder"), std::string::npos) << r.output;
  for (const char* f : allFiles) EXPECT_NE(LinesAbout(r.output, f).find("missing"), std::string::npos) << f;
}

TEST(CheckTool, FilesFromRealToolsAreDescribedAndConverted) {
  DataDir dir;
  dir.write("fondoB.bmp", ReadFixture("court-rle8.bmp"));
  dir.write("personaje_2.bmp", ReadFixture("sprite-pal8-v5.bmp"));
  dir.write("comienzo.wav", ReadFixture("tone440-48k-stereo-24bit.wav"));
  dir.write("cabezazo.wav", ReadFixture("tone440-float-ext.wav"));
  dir.write("fallo.wav", ReadFixture("tone440-44k1-stereo.wav"));
  const RunResult r = Check(dir.path());
  EXPECT_EQ(r.status, 2) << "the small court and sprite load but do not show as meant: " << r.output;
  // Texts are searched one by one, so fondoB.bmp has two rows: how it is stored, and what its
  // small size means on screen.
  const struct {
    const char* file;
    const char* says;
  } cases[] = {
      {"fondoB.bmp", "64x48, 8-bit palette, RLE8-compressed, decoded when loaded"},
      {"fondoB.bmp", "only its 64x48 top-left area is redrawn each frame"},
      {"personaje_2.bmp", "with a 124-byte header, its palette moved where SDL reads it"},
      {"comienzo.wav", "48000 Hz stereo 24-bit (extensible format), 0.05 s, converted to 22050 Hz mono 16-bit"},
      {"cabezazo.wav", "22050 Hz mono 32-bit float (extensible format), 0.05 s, converted to 22050 Hz mono 16-bit"},
      {"fallo.wav", "44100 Hz stereo 16-bit, 0.05 s, used as is"},
  };
  for (const auto& c : cases) EXPECT_NE(LinesAbout(r.output, c.file).find(c.says), std::string::npos) << r.output;
}

// A 24-bit picture as paint programs save it: one colour, with a magenta line
// every 5 columns (so in every frame) when asked.
std::string Picture(int w, int h, bool magenta) {
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 200, 40, 40));
  // With magenta false the loop never runs. Otherwise lines fall at 0, 5, 10 and so on, so even a
  // frame 40 px wide holds 8 of them.
  for (int x = 0; magenta && x < w; x += 5) {
    SDL_Rect line = {static_cast<Sint16>(x), 0, 1, static_cast<Uint16>(h)};
    SDL_FillRect(s, &line, SDL_MapRGB(s->format, 255, 0, 255));
  }
  // An upper bound: BMP rows are padded to a multiple of 4 bytes, at most 3 extra, and 1024 leaves
  // room for the headers. For 1210x50 that is 3633 * 50 + 1024 = 182674 bytes.
  std::vector<char> file(static_cast<std::size_t>((w * 3 + 3) * h + 1024));
  SDL_RWops* out = SDL_RWFromMem(file.data(), static_cast<int>(file.size()));
  // The final 0 keeps the stream open after saving, because its position is read next to learn how
  // much of the buffer the file fills.
  SDL_SaveBMP_RW(s, out, 0);
  const int size = SDL_RWtell(out);
  SDL_RWclose(out);
  SDL_FreeSurface(s);
  return std::string(file.data(), static_cast<std::size_t>(size));
}

// The last line parvona-check wrote.
std::string LastLine(const std::string& output) {
  // Closing newlines are skipped first, or the last line would be empty. For "a\nb\n", end is 2
  // and the newline before it is at 1, so the result is one character from 2: "b".
  const std::size_t end = output.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  const std::size_t start = output.rfind('\n', end);
  return output.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

TEST(CheckTool, WhatThePicturesNeedBeyondLoading) {
  // The numbers follow from the widths: 1210 / 24 is 50 with 10 columns over, 960 / 24 is 40, and
  // ten digits in 400 px are 40 wide, 5 more than the 35 px step. The colour in the -opaque
  // command, ce2829, is 206, 40, 41: Picture's fill of 200, 40, 40 after rounding to 5-6-5 bits,
  // near enough for the 4% fuzz.
  const struct {
    const char* file;
    int w, h;
    bool magenta;
    const char* says;
    const char* fix;  // the command that makes it
  } cases[] = {
      {"pelota.bmp", 1210, 50, true,
       "1210 px is not a whole number of 24 frames: each frame is 50 px wide and the "
       "last 10 columns are never shown",
       "convert in.bmp -crop 1200x50+0+0 +repage -type truecolor BMP3:out.bmp"},
      {"pelota.bmp", 960, 40, true, "frames of 40x40: the game draws a frame's top-left corner 25 px left of",
       "convert in.bmp -resize '1200x50!' -type truecolor BMP3:out.bmp"},
      {"personaje_1.bmp", 860, 107, false, "no pixel is magenta (255, 0, 255)",
       "convert in.bmp -fuzz 4% -fill magenta -opaque '#ce2829' -type truecolor BMP3:out.bmp"},
      {"personaje_2.bmp", 900, 100, true, "frames of 90x100: the game draws a frame's top-left corner 43 px left",
       "convert in.bmp -resize '860x107!' -type truecolor BMP3:out.bmp"},
      {"fuente.bmp", 400, 48, true,
       "digits 40 px wide: the units digit is drawn 35 px right of the tens, so they "
       "overlap by 5 px",
       "convert in.bmp -resize '350x48!' -type truecolor BMP3:out.bmp"},
      {"fondoA.bmp", 320, 240, false, "only its 320x240 top-left area is redrawn each frame",
       "convert in.bmp -resize '640x480!' -type truecolor BMP3:out.bmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    DataDir dir;
    dir.write(c.file, Picture(c.w, c.h, c.magenta));
    const RunResult r = Check(dir.path());
    EXPECT_EQ(r.status, 2) << "the game starts, but not as meant";
    const std::string about = LinesAbout(r.output, c.file);
    EXPECT_NE(about.find(c.says), std::string::npos) << r.output;
    EXPECT_NE(about.find(c.fix), std::string::npos) << r.output;
    // The whole line is compared, which works because each row spoils a single file in an
    // otherwise good folder.
    EXPECT_EQ(LastLine(r.output), std::string("parvona-check: the game will start, but data/") + c.file +
                                      " does not show as meant (see the lines above)");
  }
  // With a file missing too, the last line names both.
  DataDir dir;
  // One file of each sort, misshapen and missing, so the summary has to join both parts; the
  // missing one comes first.
  dir.write("pelota.bmp", Picture(960, 40, true));
  dir.remove("fallo.wav");
  const RunResult r = Check(dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(LastLine(r.output),
            "parvona-check: the game will start, without data/fallo.wav, and data/pelota.bmp does not show as "
            "meant (see the lines above)");
}

}  // namespace
