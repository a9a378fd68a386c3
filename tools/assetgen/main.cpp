// parvona-assetgen OUTDIR: writes every picture and sound effect the game reads from data/;
// parvona-assetgen --icons OUTDIR: writes the icons parvona-SIZE.png;
// parvona-assetgen --online OUTDIR: writes online play's status-font.bmp;
// parvona-assetgen --web-icons OUTDIR: writes the page's app icons icon-192.png, icon-512.png and
// icon-maskable-512.png.
#include <cstdint>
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

// A maskable icon is cut to any shape inside the middle 80% circle: the icon at three quarters
// of the size (its disc well inside that circle) on the page's background, edge to edge.
RgbaImage MakeMaskableIcon(int size) {
  const int inner = size * 3 / 4, at = (size - inner) / 2;
  const RgbaImage icon = MakeIcon(inner);
  RgbaImage out(size, size);
  for (Rgba& p : out.pixels) p = Rgba{0x11, 0x11, 0x11, 255};
  for (int y = 0; y < inner; ++y) {
    for (int x = 0; x < inner; ++x) {
      const Rgba s = icon.At(x, y);
      Rgba& d = out.At(at + x, at + y);
      const auto over = [&](int top, int bottom) { return std::uint8_t((top * s.a + bottom * (255 - s.a) + 127) / 255); };
      d = Rgba{over(s.r, d.r), over(s.g, d.g), over(s.b, d.b), 255};
    }
  }
  return out;
}

int WriteWebIcons(const std::string& dir) {
  const struct {
    const char* name;
    RgbaImage image;
  } icons[] = {{"icon-192.png", MakeIcon(192)}, {"icon-512.png", MakeIcon(512)},
               {"icon-maskable-512.png", MakeMaskableIcon(512)}};
  int failures = 0;
  for (const auto& icon : icons) {
    if (!WritePng(dir + icon.name, icon.image)) {
      std::fprintf(stderr, "parvona-assetgen: cannot write %s%s\n", dir.c_str(), icon.name);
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
  if (argc == 3 && std::string(argv[1]) == "--web-icons") return WriteWebIcons(std::string(argv[2]) + "/");
  if (argc == 3 && std::string(argv[1]) == "--online") {
    const std::string path = std::string(argv[2]) + "/status-font.bmp";
    if (WriteBmp(path, MakeStatusFont())) return 0;
    std::fprintf(stderr, "parvona-assetgen: cannot write %s\n", path.c_str());
    return 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n       %s --icons OUTDIR\n       %s --online OUTDIR\n       %s --web-icons OUTDIR\n",
                 argv[0], argv[0], argv[0], argv[0]);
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
