// Word-wise row copies and fills against byte copies, at every alignment of either row.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "pixel_rows.h"

namespace {

// Rows live at a word boundary plus 0-3 pixels; guards around them must stay untouched.
constexpr size_t kRoom = 64;

// The odd step, wrapped to 16 bits, gives every pixel of a 64-pixel row its own value, so one
// copied from the wrong place shows. Seed 0x0101 gives 0x0101, 0x1458, 0x27af.
std::vector<Uint16> Pattern(size_t n, Uint16 seed) {
  std::vector<Uint16> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<Uint16>(seed + i * 0x1357u);
  return v;
}

TEST(PixelRows, CopyMatchesMemcpyAtEveryAlignmentAndLength) {
  for (size_t srcOff = 0; srcOff < 4; ++srcOff)
    for (size_t dstOff = 0; dstOff < 4; ++dstOff)
      for (size_t n = 0; n <= 21; ++n) {
        // Word storage fixes the starting alignment: an even offset lands on a word boundary, an
        // odd one halfway. The furthest row ends at pixel 3 + 21 = 24 of 64, leaving the rest as
        // guard.
        std::vector<Uint32> srcWords(kRoom / 2), dstWords(kRoom / 2), wantWords(kRoom / 2);
        const std::vector<Uint16> src = Pattern(kRoom, 0x0101), dst = Pattern(kRoom, 0xa5a5);
        memcpy(srcWords.data(), src.data(), kRoom * 2);
        memcpy(dstWords.data(), dst.data(), kRoom * 2);
        memcpy(wantWords.data(), dst.data(), kRoom * 2);
        Uint8* s = reinterpret_cast<Uint8*>(srcWords.data()) + 2 * srcOff;
        // The wanted buffer starts as the destination's pattern, so comparing all of it checks the
        // guards along with the row.
        memcpy(reinterpret_cast<Uint8*>(wantWords.data()) + 2 * dstOff, s, 2 * n);
        sdlbackend::CopyRow16(reinterpret_cast<Uint8*>(dstWords.data()) + 2 * dstOff, s, n);
        EXPECT_EQ(0, memcmp(wantWords.data(), dstWords.data(), kRoom * 2))
            << "source +" << srcOff << " destination +" << dstOff << " pixels " << n;
      }
}

TEST(PixelRows, FillSetsExactlyTheRowAtEveryAlignmentAndLength) {
  // The pattern below never takes this value, so a pixel missed or filled in excess changes the
  // comparison.
  const Uint16 pixel = 0xf81f;
  for (size_t dstOff = 0; dstOff < 4; ++dstOff)
    for (size_t n = 0; n <= 21; ++n) {
      std::vector<Uint32> words(kRoom / 2);
      std::vector<Uint16> want = Pattern(kRoom, 0x2468);
      memcpy(words.data(), want.data(), kRoom * 2);
      for (size_t i = 0; i < n; ++i) want[dstOff + i] = pixel;
      sdlbackend::FillRow16(reinterpret_cast<Uint8*>(words.data()) + 2 * dstOff, pixel, n);
      EXPECT_EQ(0, memcmp(want.data(), words.data(), kRoom * 2)) << "destination +" << dstOff << " pixels " << n;
    }
}

}  // namespace
