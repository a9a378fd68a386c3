// The committed artwork and sounds are exactly what the generator makes today,
// and they keep the shapes, keys and levels the game relies on.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "asset_readers.h"
#include "assets/data_files.h"

namespace {

// Compares the committed art, icons and sounds with fresh generator output, then measures what is
// in them. The GeneratedAssets tests share one temporary directory, filled once before the first
// of them and removed after the last, and compare files byte for byte. The other tests decode the
// committed files with the readers and check sizes, key colour, shapes and levels. Most assert the
// dimensions before looking at pixels, because At does no bounds check and an unreadable file
// decodes to an empty picture. The last test searches the modding guide's text for rows that agree
// with the game's tables.
const std::string kDataDir = PARVONA_DATA_DIR;

// The generator runs twice for the whole suite, once for the data files and once with --icons,
// both into outDir_. The tests only read from that directory, so their order doesn't matter.
class GeneratedAssets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/parvona-assets-XXXXXX";
    const char* dir = mkdtemp(pattern);
    ASSERT_NE(dir, nullptr);
    // Stored before the generator runs, so the directory is removed even when a command below
    // fails.
    outDir_ = dir;
    // The quotes keep paths with spaces in one piece for the shell.
    const std::string command = std::string("'") + PARVONA_ASSETGEN + "' '" + outDir_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string icons = std::string("'") + PARVONA_ASSETGEN + "' --icons '" + outDir_ + "'";
    ASSERT_EQ(std::system(icons.c_str()), 0) << icons;
  }
  static void TearDownTestSuite() {
    // outDir_ is still empty if mkdtemp failed, and then there is nothing to remove.
    if (!outDir_.empty()) std::system(("rm -rf '" + outDir_ + "'").c_str());
  }
  static std::string outDir_;
};
std::string GeneratedAssets::outDir_;

TEST_F(GeneratedAssets, CommittedFilesAreWhatTheGeneratorMakes) {
  for (int n = 0; n < DataFileCount; ++n) {
    // Cuts the "data/" prefix, as both directories hold the bare names: "data/pelota.bmp" becomes
    // "pelota.bmp".
    const std::string name = std::string(DataFileAt(n).path).substr(std::string("data/").size());
    const auto made = ReadFileBytes(outDir_ + "/" + name);
    const auto committed = ReadFileBytes(kDataDir + "/" + name);
    // Two unreadable files would compare equal as empty vectors, so the generated one must have
    // content.
    EXPECT_FALSE(made.empty()) << name;
    EXPECT_TRUE(made == committed) << name << " differs from data/: run scripts/make-assets";
  }
}

const std::string kIconDir = PARVONA_ICON_DIR;
// Each size needs a file named by IconName both in the generator's output and among the committed
// icons.
const int kIconSizes[] = {32, 48, 64, 128, 256};

std::string IconName(int size) { return "parvona-" + std::to_string(size) + ".png"; }

TEST_F(GeneratedAssets, CommittedIconsAreWhatTheGeneratorMakes) {
  for (const int size : kIconSizes) {
    const auto made = ReadFileBytes(outDir_ + "/" + IconName(size));
    const auto committed = ReadFileBytes(kIconDir + "/" + IconName(size));
    EXPECT_FALSE(made.empty()) << size;
    EXPECT_TRUE(made == committed) << IconName(size) << " differs from packaging/icons/: run scripts/make-assets";
  }
}

// A missing or unsupported file comes back with width 0, so check the size before calling At.
Picture Data(const char* name) { return ReadBmp(kDataDir + "/" + name); }

// Each icon: its size, a round picture with clear corners and a solid middle,
// the character's skin and the ball's red in it.
TEST(AssetIcons, RoundOpaqueInTheMiddleClearInTheCornersWithTheArtsColours) {
  for (const int size : kIconSizes) {
    SCOPED_TRACE(size);
    const RgbaPicture p = ReadPng(kIconDir + "/" + IconName(size));
    // Stops here on an unreadable icon, before the corners are indexed.
    ASSERT_EQ(p.width, size);
    ASSERT_EQ(p.height, size);
    for (const auto& corner : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
      EXPECT_EQ(p.At(corner.first, corner.second).a, 0) << corner.first << "," << corner.second;
    int opaque = 0, skin = 0, red = 0;
    for (const RgbaPixel& q : p.pixels) {
      opaque += q.a == 255;
      // Only opaque pixels count, so blended edges don't; the tolerance admits red from 239, green
      // 195 to 217 and blue 155 to 177.
      skin += q.a == 255 && std::abs(q.r - 250) < 12 && std::abs(q.g - 206) < 12 && std::abs(q.b - 166) < 12;
      red += q.a == 255 && q.r > 170 && q.g < 70 && q.b < 70;
    }
    // A disc touching all four sides would cover pi/4, about 0.785, of the square, which lies
    // between the two limits.
    const double share = double(opaque) / (size * size);
    EXPECT_GT(share, 0.60) << "the disc and the ball cover most of the square";
    EXPECT_LT(share, 0.90) << "the corners stay clear";
    // Integer division: at 32 px the limit is 1024 / 100 = 10, so 11 skin pixels are needed, and
    // by the next check 3 red ones.
    EXPECT_GT(skin, size * size / 100) << "player 1's face";
    EXPECT_GT(red, size * size / 400) << "the ball's red panel";
    EXPECT_EQ(p.At(size / 2, size / 2).a, 255);
  }
}

// The sizes are one drawing: the 256 px icon averaged down by 8 is the 32 px one.
TEST(AssetIcons, EverySizeShowsTheSamePicture) {
  const RgbaPicture big = ReadPng(kIconDir + "/parvona-256.png"), small = ReadPng(kIconDir + "/parvona-32.png");
  ASSERT_EQ(big.width, 256);
  ASSERT_EQ(small.width, 32);
  double difference = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) {
          const RgbaPixel q = big.At(8 * x + i, 8 * y + j);
          // Colours are weighted by alpha, so the hidden colour of clear pixels doesn't pull the
          // average.
          r += q.r * q.a;
          g += q.g * q.a;
          b += q.b * q.a;
          a += q.a;
        }
      const RgbaPixel s = small.At(x, y);
      // a sums 64 alphas: a block with 32 opaque and 32 clear pixels averages 127.5.
      difference += std::abs(a / 64 - s.a);
      // A fully clear block has no colour and would divide by zero. Scaling by the small icon's
      // alpha makes colour errors count less where it is nearly clear.
      if (a > 0) difference += (std::abs(r / a - s.r) + std::abs(g / a - s.g) + std::abs(b / a - s.b)) * s.a / 255.0;
    }
  EXPECT_LT(difference / (32 * 32), 12.0) << "mean difference per pixel, on a 0..255 scale";
}

// An edge pixel mixed with the key would show as a pink or purple fringe.
bool NearMagenta(Pixel p) { return p.r - p.g > 90 && p.b - p.g > 90; }

// One horizontal strip: the file must be exactly frames * frameWidth wide, as 24 * 50 = 1200 for
// the ball.
struct StripCase {
  const char* name;
  int frames, frameWidth, frameHeight;
};

TEST(AssetStrips, FramesHaveTheirSizeAndCleanEdgesAgainstTheKey) {
  const StripCase cases[] = {{"pelota.bmp", 24, 50, 50},
                             {"personaje_1.bmp", 10, 86, 107},
                             {"personaje_2.bmp", 10, 86, 107},
                             {"fuente.bmp", 10, 35, 48}};
  for (const StripCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture p = Data(c.name);
    ASSERT_EQ(p.bitsPerPixel, 24);
    ASSERT_EQ(p.width, c.frames * c.frameWidth);
    ASSERT_EQ(p.height, c.frameHeight);
    for (int f = 0; f < c.frames; ++f) {
      int drawn = 0, fringe = 0;
      for (int y = 0; y < p.height; ++y)
        for (int x = f * c.frameWidth; x < (f + 1) * c.frameWidth; ++x) {
          const Pixel q = p.At(x, y);
          // The key itself would pass NearMagenta, so it is skipped first; what remains
          // magenta-like is fringe.
          if (q.IsKey()) continue;
          ++drawn;
          if (NearMagenta(q)) ++fringe;
        }
      // An eighth of the frame must be drawn, which catches blank frames: more than 312 of the
      // ball's 2500 pixels.
      EXPECT_GT(drawn, c.frameWidth * c.frameHeight / 8) << "frame " << f;
      EXPECT_EQ(fringe, 0) << "frame " << f;
    }
  }
}

// Compares frames a and b, each w pixels wide, and stops at the first difference. Both must lie
// inside the strip; a picture of height 0 counts as the same.
bool SameFrame(const Picture& p, int w, int a, int b) {
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < w; ++x) {
      if (!(p.At(a * w + x, y) == p.At(b * w + x, y))) return false;
    }
  return true;
}

TEST(AssetStrips, BallIsADiscOfRadius25ThatTurnsInEveryFrame) {
  const Picture p = Data("pelota.bmp");
  ASSERT_EQ(p.width, 1200);
  for (int f = 0; f < 24; ++f) {
    int outsideDrawn = 0, insideKeyed = 0;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 50; ++x) {
        // Measures from pixel centres to the frame's centre: pixel (0, 25) has dx -24.5 and dy
        // 0.5, so d is about 24.5. The ring from 23 to 25 is left unchecked, since edge pixels
        // there may go either way.
        const double dx = x + 0.5 - 25.0, dy = y + 0.5 - 25.0, d = std::sqrt(dx * dx + dy * dy);
        const bool key = p.At(f * 50 + x, y).IsKey();
        outsideDrawn += d > 25.0 && !key;
        insideKeyed += d < 23.0 && key;
      }
    EXPECT_EQ(outsideDrawn, 0) << "frame " << f;
    EXPECT_EQ(insideKeyed, 0) << "frame " << f;
    // The modulo also compares the last frame with frame 0, where the rotation starts over.
    EXPECT_FALSE(SameFrame(p, 50, f, (f + 1) % 24)) << "frames " << f << " and " << (f + 1) % 24;
  }
}

// Extent of the drawn pixels of one row of a frame: {first, last}, or {-1, -1}.
std::pair<int, int> RowSpan(const Picture& p, int frameWidth, int frame, int y) {
  int first = -1, last = -1;
  for (int x = 0; x < frameWidth; ++x)
    if (!p.At(frame * frameWidth + x, y).IsKey()) {
      if (first < 0) first = x;
      last = x;
    }
  // Holes between the two ends don't show in this result.
  return {first, last};
}

TEST(AssetStrips, CharactersStandOnTheirRowAndFaceTheNetWithTheHeadWhereContactIsFelt) {
  for (const int player : {1, 2}) {
    SCOPED_TRACE(player);
    const Picture p = Data(player == 1 ? "personaje_1.bmp" : "personaje_2.bmp");
    ASSERT_EQ(p.width, 860);
    for (int f = 0; f < 10; ++f) {
      SCOPED_TRACE(f);
      // the head: solid across its middle around frame (37, 37)
      const auto head = RowSpan(p, 86, f, 37);
      EXPECT_LE(head.first, 37 - 18);
      // An empty row gives -1 twice, which passes the check on the left edge but fails this one.
      EXPECT_GE(head.second, 37 + 18);
      // The span alone would miss gaps, so columns 22 to 52 are checked one by one.
      for (int x = 37 - 15; x <= 37 + 15; ++x) EXPECT_FALSE(p.At(f * 86 + x, 37).IsKey()) << x;
      // feet on the ground row in every frame but the one in the air
      const bool onGround = RowSpan(p, 86, f, 106).first >= 0;
      // Row 106 is the last of the 107, so feet on the ground must reach the frame's bottom edge.
      EXPECT_EQ(onGround, f != 6) << "only frame 6, the jump, leaves the ground";
    }
    // the nose sticks out of the head toward the net: right for player 1, left for player 2
    const auto face = RowSpan(p, 86, 5, 40);
    if (player == 1) {
      // The nose must reach column 61, while the back of the head stays at 13 or further right;
      // player 2 mirrors these limits.
      EXPECT_GE(face.second, 37 + 24);
      EXPECT_GE(face.first, 37 - 24);
    } else {
      EXPECT_LE(face.first, 37 - 24);
      EXPECT_LE(face.second, 37 + 24);
    }
    // walking frames move the legs and arms
    for (int f = 0; f < 5; ++f) EXPECT_FALSE(SameFrame(p, 86, f, (f + 1) % 5)) << f;
  }
}

TEST(AssetStrips, DigitsFitThirtyFivePixelsAndAreAllDifferent) {
  const Picture p = Data("fuente.bmp");
  // An unreadable file gives width 0 and passes the limit below, but SameFrame then calls all
  // pairs equal and the test still fails.
  const int fw = p.width / 10;
  ASSERT_LE(fw, 35);
  for (int d = 0; d < 10; ++d)
    for (int e = d + 1; e < 10; ++e) EXPECT_FALSE(SameFrame(p, fw, d, e)) << d << " " << e;
}

TEST(AssetCourts, NetGroundAndCalmScoreCorners) {
  for (const char* name : {"fondoA.bmp", "fondoB.bmp"}) {
    SCOPED_TRACE(name);
    const Picture p = Data(name);
    ASSERT_EQ(p.width, 640);
    ASSERT_EQ(p.height, 480);
    ASSERT_EQ(p.bitsPerPixel, 24);
    // behind each score the picture barely varies, so the digits read
    for (const int x0 : {20, 550}) {
      // Start at the opposite extremes, so the first pixel sets both.
      int lo = 255, hi = 0;
      for (int y = 10; y <= 60; ++y)
        for (int x = x0; x <= x0 + 70; ++x) {
          const Pixel q = p.At(x, y);
          // Integer brightness with weights adding up to 8, so it stays in 0..255: (200, 100, 50)
          // gives 950 / 8 = 118.
          const int luma = (2 * q.r + 5 * q.g + q.b) / 8;
          lo = std::min(lo, luma);
          hi = std::max(hi, luma);
        }
      EXPECT_LE(hi - lo, 32) << "score corner at x " << x0;
    }
    // the net's top is a light tape across x 315..325 starting at y 240
    for (int x = 316; x <= 323; ++x) {
      // Samples a few rows to either side of the tape's upper edge at y 240, not the edge itself.
      const Pixel top = p.At(x, 243), above = p.At(x, 236);
      // The darkest channel must exceed 200, so a bright but strongly coloured pixel fails. Above
      // the tape, one channel below 200 is enough.
      EXPECT_GT(std::min({top.r, top.g, top.b}), 200) << x;
      EXPECT_LT(std::min({above.r, above.g, above.b}), 200) << x;
    }
    // a light ground line where the players stand
    const Pixel ground = p.At(100, 431);
    EXPECT_GT(std::min({ground.r, ground.g, ground.b}), 230);
  }
  // Catches one background having been saved under both names.
  EXPECT_FALSE(Data("fondoA.bmp").pixels == Data("fondoB.bmp").pixels);
}

struct SoundCase {
  const char* name;
  double maxSeconds;
};

// Checks the header fields first, then the samples. Length and level are computed for mono at
// 22050 Hz, so they mean something only when those checks hold.
TEST(AssetSounds, FormatLengthLevelAndQuietEnds) {
  const SoundCase cases[] = {{"andar.wav", 1.5},    {"fallo.wav", 1.5},  {"fintiempo.wav", 1.5},
                             {"cabezazo.wav", 0.2}, {"fallo2.wav", 1.5}, {"comienzo.wav", 1.5}};
  for (const SoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Sound s = ReadWav(kDataDir + "/" + c.name);
    EXPECT_EQ(s.format, 1u);
    EXPECT_EQ(s.channels, 1u);
    EXPECT_EQ(s.rate, 22050u);
    EXPECT_EQ(s.bits, 16u);
    // At least 20 ms of sound (441 samples); it has to be an assertion because front() and back()
    // below need a non-empty vector.
    ASSERT_GT(s.samples.size(), 22050u / 50);
    EXPECT_LT(double(s.samples.size()) / 22050.0, c.maxSeconds);
    int peak = 0;
    // Widened to int first, since the absolute value of -32768 doesn't fit in 16 bits.
    for (const std::int16_t v : s.samples) peak = std::max(peak, std::abs(int(v)));
    // Full scale is 0 dB, so the limits admit peaks from about 20676 to 26028. A silent file gives
    // minus infinity and fails the lower one.
    const double dbfs = 20.0 * std::log10(peak / 32768.0);
    EXPECT_GE(dbfs, -4.0);
    EXPECT_LE(dbfs, -2.0);
    // fades at both ends: no click when the effect starts or is cut
    EXPECT_LT(std::abs(int(s.samples.front())), 330);
    EXPECT_LT(std::abs(int(s.samples.back())), 330);
  }
}

// The modders' guide has a row for every file the game reads, and gives each strip the
// frame count and frame size of the game's table.
TEST(ModdingGuide, ListsEveryDataFileAsTheTablesHaveIt) {
  const auto bytes = ReadFileBytes(PARVONA_MODDING_DOC);
  const std::string guide(bytes.begin(), bytes.end());
  ASSERT_FALSE(guide.empty()) << PARVONA_MODDING_DOC;
  for (int n = 0; n < DataFileCount; ++n) {
    const DataFileEntry f = DataFileAt(n);
    const std::string name = std::string(f.path).substr(std::string("data/").size());
    // Matches the whole first cell, so a file name mentioned in running text isn't taken for its
    // row.
    const std::size_t at = guide.find("| `" + name + "` |");
    ASSERT_NE(at, std::string::npos) << name << " has no row in the guide's table of files";
    // Cuts the row at its line end; on a last line without one, substr stops at the end of the
    // text.
    const std::string row = guide.substr(at, guide.find('\n', at) - at);
    // Backgrounds and sounds only need a row; f.index is used as a SpriteStrips index for strips
    // alone.
    if (f.kind != DataKind::Strip) continue;
    const SpriteStrip& s = SpriteStrips[f.index];
    // For 24 frames of 50 by 50 the row must contain "24 frames side by side" and "(24 of 50x50)",
    // letter for letter, so rewording the guide breaks this test.
    const std::string frames = std::to_string(s.frames) + " frames side by side";
    const std::string size =
        "(" + std::to_string(s.frames) + " of " + std::to_string(s.artWidth) + "x" + std::to_string(s.artHeight) + ")";
    EXPECT_NE(row.find(frames), std::string::npos) << row;
    EXPECT_NE(row.find(size), std::string::npos) << row;
  }
}

}  // namespace
