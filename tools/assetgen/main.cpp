// parvona-assetgen OUTDIR: writes the game's six bitmaps and six sound effects;
// parvona-assetgen --icons OUTDIR: writes the icons parvona-SIZE.png;
// parvona-assetgen --online OUTDIR: writes online play's status-font.bmp.
#include <cstdio>
#include <string>

#include "art.h"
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
  struct Picture {
    const char* name;
    Image (*make)();
  };
  const Picture pictures[] = {
      {"fondoA.bmp", MakeBeachCourt},
      {"fondoB.bmp", MakeArenaCourt},
      {"pelota.bmp", MakeBallStrip},
      {"personaje_1.bmp", [] { return MakeCharacterStrip(1); }},
      {"personaje_2.bmp", [] { return MakeCharacterStrip(2); }},
      {"fuente.bmp", MakeDigitStrip},
  };
  struct Sound {
    const char* name;
    Samples (*make)();
  };
  const Sound sounds[] = {
      {"andar.wav", MakeBlip},     {"fallo.wav", MakeFallingTwoNote}, {"fintiempo.wav", MakeWhistle},
      {"cabezazo.wav", MakeThump}, {"fallo2.wav", MakeBuzzer},        {"comienzo.wav", MakeJingle},
  };
  int failures = 0;
  for (const Picture& p : pictures)
    if (!WriteBmp(dir + p.name, p.make())) {
      std::fprintf(stderr, "parvona-assetgen: cannot write %s%s\n", dir.c_str(), p.name);
      ++failures;
    }
  for (const Sound& s : sounds)
    if (!WriteWav(dir + s.name, s.make())) {
      std::fprintf(stderr, "parvona-assetgen: cannot write %s%s\n", dir.c_str(), s.name);
      ++failures;
    }
  return failures == 0 ? 0 : 1;
}
