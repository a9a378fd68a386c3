// parvona-assetgen OUTDIR: writes every picture and sound effect the game reads from data/;
// parvona-assetgen --icons OUTDIR: writes the icons parvona-SIZE.png;
// parvona-assetgen --online OUTDIR: writes online play's status-font.bmp.
#include <cstdio>
#include <cstring>
#include <string>

#include "art.h"
#include "assets/data_files.h"
#include "sounds.h"

namespace {

int WriteIcons(const std::string& dir) {
  int failures = 0;
  for (const int size : kIconSizes) {
    const std::string path = dir + "parvona-" + std::to_string(size) + ".png";
    if (!WritePng(path, MakeIcon(size))) {
      std::fprintf(stderr, "parvona-assetgen: cannot write %s\n", path.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}

const char* FileName(const char* path) { return std::strrchr(path, '/') + 1; }

Image MakeCourt(int mode) { return mode == 0 ? MakeBeachCourt() : MakeArenaCourt(); }

Image MakeStrip(StripId id) {
  switch (id) {
    case StripId::Ball:
      return MakeBallStrip();
    case StripId::Player1:
      return MakeCharacterStrip(1);
    case StripId::Player2:
      return MakeCharacterStrip(2);
    case StripId::Digits:
      return MakeDigitStrip();
  }
  return Image(1, 1, kMagenta);
}

// One maker per sound: a new row in the table of sounds wants one here.
Samples MakeSound(SoundId id) {
  switch (id) {
    case SoundId::ModeSwitch:
      return MakeBlip();
    case SoundId::PointScored:
      return MakeFallingTwoNote();
    case SoundId::MatchOver:
      return MakeWhistle();
    case SoundId::HeaderHit:
      return MakeThump();
    case SoundId::Fault:
      return MakeBuzzer();
    case SoundId::GameStart:
      return MakeJingle();
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--icons") return WriteIcons(std::string(argv[2]) + "/");
  if (argc == 3 && std::string(argv[1]) == "--online") {
    const std::string path = std::string(argv[2]) + "/status-font.bmp";
    if (WriteBmp(path, MakeStatusFont())) return 0;
    std::fprintf(stderr, "parvona-assetgen: cannot write %s\n", path.c_str());
    return 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n       %s --icons OUTDIR\n       %s --online OUTDIR\n", argv[0], argv[0],
                 argv[0]);
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  int failures = 0;
  // Every file the game reads, named as its table names it ("data/pelota.bmp" into DIR/pelota.bmp).
  const auto report = [&](bool written, const char* path) {
    if (written) return;
    std::fprintf(stderr, "parvona-assetgen: cannot write %s%s\n", dir.c_str(), FileName(path));
    ++failures;
  };
  for (int n = 0; n < DataFileCount; ++n) {
    const DataFileEntry f = DataFileAt(n);
    const std::string out = dir + FileName(f.path);
    if (f.kind == DataKind::Sound) {
      report(WriteWav(out, MakeSound(static_cast<SoundId>(f.index))), f.path);
    } else {
      report(WriteBmp(out, f.kind == DataKind::Court ? MakeCourt(f.index) : MakeStrip(static_cast<StripId>(f.index))),
             f.path);
    }
  }
  return failures == 0 ? 0 : 1;
}
