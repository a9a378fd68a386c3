// PNG files for the icons, with a small deflate of the generator's own: the
// committed bytes then depend on this code alone, not on a zlib version.
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "image.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Deflate's bit order: fields go in least significant bit first, Huffman
// codes most significant bit first.
class BitWriter {
 public:
  void Bits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      acc_ = (acc_ | (((value >> i) & 1u) << used_)) & 0xffu;
      if (++used_ == 8) Flush();
    }
  }
  // Feeds single bits from the top down, because Bits alone would send the lowest first: 0x30 in 8
  // bits, starting on a byte boundary, is stored as 0x0c.
  void Code(std::uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) Bits((code >> i) & 1u, 1);
  }
  // Pads a partly filled last byte with zero bits, so it belongs after the last symbol; anything
  // written later would start on a new byte.
  Bytes Finish() {
    if (used_ > 0) Flush();
    return out_;
  }

 private:
  void Flush() {
    out_.push_back(static_cast<unsigned char>(acc_));
    acc_ = 0;
    used_ = 0;
  }
  Bytes out_;
  std::uint32_t acc_ = 0;
  int used_ = 0;
};

// The fixed literal/length code of deflate (RFC 1951, 3.2.6).
void Symbol(BitWriter& w, int v) {
  if (v < 144)
    w.Code(std::uint32_t(0x30 + v), 8);
  else if (v < 256)
    w.Code(std::uint32_t(0x190 + v - 144), 9);
  else if (v < 280)
    w.Code(std::uint32_t(v - 256), 7);
  else
    w.Code(std::uint32_t(0xc0 + v - 280), 8);
}

constexpr int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                   33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                   1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Needs a length of 3 to 258 and a distance of 1 to 32768, or the scans miss their entry. Length
// 20 finds base 19, so symbol 269 with 1 in 2 extra bits; distance 100 finds base 97, so code 13
// with 3 in 5 extra bits.
void Match(BitWriter& w, int length, int distance) {
  int l = 28;
  while (kLengthBase[l] > length) --l;
  Symbol(w, 257 + l);
  w.Bits(std::uint32_t(length - kLengthBase[l]), kLengthExtra[l]);
  int d = 29;
  while (kDistanceBase[d] > distance) --d;
  w.Code(std::uint32_t(d), 5);
  w.Bits(std::uint32_t(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

// One fixed-code block, greedy matches found through hash chains.
Bytes Deflate(const Bytes& data) {
  constexpr int kWindow = 32768, kHashBits = 15, kMaxChain = 128, kMaxMatch = 258;
  BitWriter w;
  w.Bits(1, 1);  // the final block
  w.Bits(1, 2);  // fixed Huffman codes
  const std::size_t n = data.size();
  // head holds the newest position for each hash and prev links every position to the one before
  // it with the same hash; -1 ends a chain.
  std::vector<long> head(std::size_t(1) << kHashBits, -1), prev(n, -1);
  auto hash = [&](std::size_t i) {
    return std::size_t((data[i] << 10) ^ (data[i + 1] << 5) ^ data[i + 2]) & ((std::size_t(1) << kHashBits) - 1);
  };
  auto insert = [&](std::size_t i) {
    // The hash reads three bytes, so the last two positions never enter a chain.
    if (i + 2 >= n) return;
    const std::size_t h = hash(i);
    prev[i] = head[h];
    head[h] = long(i);
  };
  std::size_t i = 0;
  while (i < n) {
    int best = 0, distance = 0;
    if (i + 2 < n) {
      const int longest = int(std::min<std::size_t>(kMaxMatch, n - i));
      int chain = kMaxChain;
      // Candidates run from newest to oldest, so the first one outside the window ends the search;
      // kMaxChain bounds the work on repetitive data.
      for (long cand = head[hash(i)]; cand >= 0 && long(i) - cand <= kWindow && chain-- > 0;
           cand = prev[std::size_t(cand)]) {
        // Bytes are compared from the start, so a hash collision does no harm. The match may run
        // past i into itself: a run of equal bytes becomes one literal and then matches at
        // distance 1.
        int len = 0;
        while (len < longest && data[std::size_t(cand) + std::size_t(len)] == data[i + std::size_t(len)]) ++len;
        // Strictly longer, so among equal lengths the nearest candidate stays, which never needs
        // more extra bits.
        if (len > best) {
          best = len;
          distance = int(long(i) - cand);
          if (len == longest) break;
        }
      }
    }
    if (best >= 3) {
      Match(w, best, distance);
      // Positions inside the match are entered too, so later matches can start there; this follows
      // the search, so a position never finds itself.
      for (int k = 0; k < best; ++k) insert(i + std::size_t(k));
      i += std::size_t(best);
    } else {
      Symbol(w, data[i]);
      insert(i);
      ++i;
    }
  }
  Symbol(w, 256);  // end of block
  return w.Finish();
}

void PutBe(Bytes& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<unsigned char>((v >> s) & 0xffu));
}

Bytes Zlib(const Bytes& data) {
  // Read as one number the two bytes must divide by 31 (0x7801 = 31 * 991), so neither can change
  // alone.
  Bytes out{0x78, 0x01};  // deflate, 32 KiB window, no dictionary
  const Bytes body = Deflate(data);
  out.insert(out.end(), body.begin(), body.end());
  // Adler-32 of the uncompressed bytes, not of body: a single byte 65 gives a = 66 and b = 66,
  // stored as 00420042 in hex.
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : data) {
    a = (a + c) % 65521u;
    b = (b + a) % 65521u;
  }
  PutBe(out, (b << 16) | a);
  return out;
}

std::uint32_t Crc32(const Bytes& bytes, std::size_t from) {
  std::uint32_t crc = 0xffffffffu;
  for (std::size_t i = from; i < bytes.size(); ++i) {
    crc ^= bytes[i];
    // The subtraction turns the low bit into a mask of all ones or all zeros, so the polynomial is
    // applied only when that bit was set.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xffffffffu;
}

// The length counts the data alone, while the checksum also covers the four type letters, hence
// start is taken after the length is written.
void Chunk(Bytes& out, const char* type, const Bytes& data) {
  PutBe(out, std::uint32_t(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBe(out, Crc32(out, start));
}

// Ties go to a, then b, then c, and a decoder must choose alike. With a = 10, b = 20, c = 12, p is
// 18 and b is nearest.
int Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Each row takes the filter whose output bytes, read as signed, sum smallest.
Bytes FilteredRows(const RgbaImage& image) {
  const std::size_t stride = std::size_t(image.width) * 4;
  Bytes raw;
  for (const Rgba& p : image.pixels) raw.insert(raw.end(), {p.r, p.g, p.b, p.a});
  const Bytes zero(stride, 0);
  Bytes out;
  for (int y = 0; y < image.height; ++y) {
    const unsigned char* row = raw.data() + std::size_t(y) * stride;
    const unsigned char* up = y > 0 ? row - stride : zero.data();
    Bytes best;
    long bestCost = -1;
    for (int filter = 0; filter < 5; ++filter) {
      Bytes line{static_cast<unsigned char>(filter)};
      long cost = 0;
      for (std::size_t x = 0; x < stride; ++x) {
        // Four bytes back is the same channel of the pixel to the left. Neighbours are unfiltered
        // values, as a decoder has already restored them; those outside the picture count as 0.
        const int a = x >= 4 ? row[x - 4] : 0, b = up[x], c = x >= 4 ? up[x - 4] : 0;
        const int predictor = filter == 0   ? 0
                              : filter == 1 ? a
                              : filter == 2 ? b
                              : filter == 3 ? (a + b) / 2
                                            : Paeth(a, b, c);
        const auto v = static_cast<unsigned char>((row[x] - predictor) & 0xff);
        line.push_back(v);
        // A byte of 250 stands for -6 and costs 6, so small steps either way count as cheap.
        cost += v < 128 ? v : 256 - v;
      }
      // On equal cost the lower filter number stays, which keeps the output repeatable.
      if (bestCost < 0 || cost < bestCost) {
        bestCost = cost;
        best = line;
      }
    }
    out.insert(out.end(), best.begin(), best.end());
  }
  return out;
}

}  // namespace

bool WritePng(const std::string& path, const RgbaImage& image) {
  Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes header;
  PutBe(header, std::uint32_t(image.width));
  PutBe(header, std::uint32_t(image.height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
  Chunk(out, "IHDR", header);
  // Filtering comes before compression, and each row carries its filter number as an extra leading
  // byte.
  Chunk(out, "IDAT", Zlib(FilteredRows(image)));
  Chunk(out, "IEND", {});
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  return bool(file);
}
