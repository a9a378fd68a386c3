// parvona-check: says, file by file, whether the game will use a folder's data files, and why not.
#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pictures.h"
#include "present/bitmap.h"
#include "present/data_file.h"
#include "present/data_files.h"
#include "present/mixer_format.h"
#include "present/sound.h"
#include "version.h"
#include "words.h"

namespace {

const char* const Usage =
    "usage: parvona-check [DIR]\n"
    "       parvona-check --version\n"
    "Checks the twelve data files the game reads from DIR/data (DIR: the folder the game runs in,\n"
    "by default this one), with the game's own loading code. Exit status: 0 the game starts with\n"
    "every file, 1 it does not start, 2 it starts with a picture or sound missing or silent, or\n"
    "with a picture that does not show as meant, 3 a wrong command line. What each file holds: %s\n";

// The guide to the data files: the installed copy beside an installed tool
// (as the package installs it, compressed or not), else the source tree's.
std::string ModdingGuide() {
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    exe[n] = '\0';
    const std::string dir(exe, static_cast<std::size_t>(std::strrchr(exe, '/') - exe));
    for (const char* name : {"modding.md.gz", "modding.md"}) {
      char found[PATH_MAX];
      if (realpath((dir + "/" PARVONA_CHECK_TO_DOC "/" + name).c_str(), found)) return found;
    }
  }
  return "docs/modding.md";
}

struct DataFileUse {
  DataFile file;
  const char* shows;    // what the game uses it for
  const char* without;  // what the game does without it; null: it does not start
  PictureRole role;     // bitmaps only
};

// In the order the game loads them: the bitmaps, then the sounds in SoundId order.
const DataFileUse files[DataFileCount] = {
    {DataFile::FondoA, "the VsCpu court", nullptr, PictureRole::Background},
    {DataFile::FondoB, "the TwoPlayer court", "the TwoPlayer court is black", PictureRole::Background},
    {DataFile::Pelota, "the ball", nullptr, PictureRole::Ball},
    {DataFile::Personaje1, "player 1", nullptr, PictureRole::Character},
    {DataFile::Personaje2, "player 2", nullptr, PictureRole::Character},
    {DataFile::Fuente, "the score digits", nullptr, PictureRole::Digits},
    {DataFile::Andar, "the mode-switch sound", "switching modes is silent", PictureRole::Background},
    {DataFile::Fallo, "the point sound", "points are silent", PictureRole::Background},
    {DataFile::Fintiempo, "the match-over sound", "the end of a match is silent", PictureRole::Background},
    {DataFile::Cabezazo, "the header sound", "headers are silent", PictureRole::Background},
    {DataFile::Fallo2, "the fault sound", "faults are silent", PictureRole::Background},
    {DataFile::Comienzo, "the start sound", "the start is silent", PictureRole::Background},
};

bool IsBitmap(const DataFileUse& f) { return static_cast<int>(f.file) < BitmapFileCount; }
const char* Path(const DataFileUse& f) { return DataFilePath(f.file); }

std::string Consequence(const DataFileUse& f) {
  return f.without ? std::string(" (without it ") + f.without + ")" : " (without it the game does not start)";
}

// The whole file, or why it could not be read.
bool ReadWhole(const char* path, std::vector<std::uint8_t>& bytes, std::string& why) {
  if (ReadDataFile(path, bytes)) return true;
  struct stat st {};
  if (stat(path, &st) != 0) {
    why = errno == ENOENT ? "missing; put one there: " + ModdingGuide() + " says what it holds"
                          : std::string("cannot be read: ") + std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    why = "a folder, not a file";
  } else if (static_cast<std::uint64_t>(st.st_size) > MaxDataFileSize) {
    why = Format("larger than the game's limit of %zu MiB; make it smaller", MaxDataFileSize >> 20);
  } else {
    why = "cannot be read; check its permissions";
  }
  return false;
}

// Whether the game will use the file; asMeant is cleared when it will, but
// the picture lacks something the game needs to show it right.
bool CheckBitmapFile(const DataFileUse& f, bool& asMeant) {
  std::vector<std::uint8_t> bytes;
  std::string why;
  if (!ReadWhole(Path(f), bytes, why)) {
    std::printf("%s: %s%s\n", Path(f), why.c_str(), Consequence(f).c_str());
    return false;
  }
  const PreparedBitmap p = PrepareBitmap(bytes.data(), bytes.size());
  if (p.fault != BmpFault::None) {
    std::printf("%s: %s%s\n", Path(f), BitmapRefusal(p, bytes.data(), bytes.size()).c_str(), Consequence(f).c_str());
    return false;
  }
  // The game's own loader, as the game calls it: converted, colour-keyed for strips.
  SDL_Surface* picture = LoadBitmap(Path(f), f.role == PictureRole::Background ? 0 : 1);
  if (!picture) {
    std::printf("%s: SDL could not load it (%s)%s\n", Path(f), SDL_GetError(), Consequence(f).c_str());
    return false;
  }
  const PictureReport report = CheckPicture(picture, f.role, f.shows);
  SDL_FreeSurface(picture);
  std::printf("%s: %s; %s\n", Path(f), DescribeBitmap(p).c_str(), report.summary.c_str());
  for (const std::string& note : report.notes) std::printf("%s: %s\n", Path(f), note.c_str());
  asMeant = report.notes.empty();
  return true;
}

bool CheckSoundFile(const DataFileUse& f, bool audioOpen, SoundTarget target) {
  std::vector<std::uint8_t> bytes;
  std::string why;
  if (!ReadWhole(Path(f), bytes, why)) {
    std::printf("%s: %s%s\n", Path(f), why.c_str(), Consequence(f).c_str());
    return false;
  }
  const PreparedSound p = PrepareSound(bytes.data(), bytes.size(), target);
  if (p.fault != WavFault::None) {
    std::printf("%s: %s%s\n", Path(f), SoundRefusal(p, bytes.data(), bytes.size(), target).c_str(),
                Consequence(f).c_str());
    return false;
  }
  // What start-up's own loading put in the bank.
  if (audioOpen && !SoundBank[static_cast<int>(f.file) - BitmapFileCount]) {
    std::printf("%s: SDL_mixer could not load it (%s)%s\n", Path(f), Mix_GetError(), Consequence(f).c_str());
    return false;
  }
  std::printf("%s: %s; %s\n", Path(f), DescribeSound(p, target).c_str(), f.shows);
  return true;
}

std::string List(const std::vector<std::string>& paths) {
  std::string s;
  for (const std::string& p : paths) s += (s.empty() ? "" : ", ") + p;
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("parvona-check %s\n", PARVONA_VERSION);
    return 0;
  }
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    const bool help = argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0);
    std::fprintf(help ? stdout : stderr, Usage, ModdingGuide().c_str());
    return help ? 0 : 3;
  }
  const char* dir = argc == 2 ? argv[1] : ".";
  if (chdir(dir) != 0) {
    std::fprintf(stderr, "parvona-check: cannot enter %s: %s\n", dir, std::strerror(errno));
    return 3;
  }
  struct stat st {};
  if (stat("data", &st) != 0 || !S_ISDIR(st.st_mode))
    std::printf(
        "parvona-check: %s has no data/ folder: the game reads its files from data/ in the folder it runs "
        "in; run it from the folder that holds data/, or give that folder to parvona-check\n",
        dir);

  // Checking shows and plays nothing.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The game's screen format, so that pictures are converted as the game converts them.
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || !SDL_SetVideoMode(640, 480, 16, SDL_HWSURFACE | SDL_DOUBLEBUF)) {
    std::fprintf(stderr, "parvona-check: SDL could not start: %s\n", SDL_GetError());
    return 3;
  }
  // Start-up's own sound loading, from data/ here.
  const bool audioOpen = SoundStart() == 0;
  SoundTarget target{22050, 1};
  if (audioOpen) MixerFormat(target);

  std::vector<std::string> stops, lacks, unlike;
  for (const DataFileUse& f : files) {
    bool asMeant = true;
    const bool used = IsBitmap(f) ? CheckBitmapFile(f, asMeant) : CheckSoundFile(f, audioOpen, target);
    if (!used) (f.without ? lacks : stops).push_back(Path(f));
    if (used && !asMeant) unlike.push_back(Path(f));
  }
  SoundShutdown();
  SDL_Quit();

  if (!stops.empty()) {
    std::printf("parvona-check: the game will not start: it needs %s\n", List(stops).c_str());
    return 1;
  }
  if (!lacks.empty() || !unlike.empty()) {
    std::string but;
    if (!lacks.empty()) but += ", without " + List(lacks);
    if (!unlike.empty())
      but += (lacks.empty() ? ", but " : ", and ") + List(unlike) + (unlike.size() == 1 ? " does" : " do") +
             " not show as meant (see the lines above)";
    std::printf("parvona-check: the game will start%s\n", but.c_str());
    return 2;
  }
  std::printf("parvona-check: the game will start with all %d files\n", DataFileCount);
  return 0;
}
