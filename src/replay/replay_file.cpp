// Writing and reading replay files: a header, the buttons in runs, the marks.
#include "replay/replay_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Header: magic[4], format u16, state encoding u16, start i64, ticks u32, final hash u64,
// runs u32, marks u32.
constexpr size_t HeaderBytes = 4 + 2 + 2 + 8 + 4 + 8 + 4 + 4;
// A mark: tick u32, kind u8, points1 u8, points2 u8.
constexpr size_t MarkBytes = 7;

// Takes the low byte first, so 0x0102 in 2 bytes goes out as 02 01. A negative signed value cast
// to uint64_t keeps its bit pattern this way.
void Put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A run: both sides' buttons in one byte (side 1 in bits 0-2, side 2 in bits 3-5), then its
// length in ticks as a LEB128 number (7 bits a byte, low first, 1 or more).
void PutLength(std::vector<uint8_t>& out, uint32_t length) {
  // The high bit says that more bytes follow. 300 goes out as AC 02: its low seven bits 2C with
  // the high bit set, then 300 >> 7 = 2.
  while (length >= 0x80) {
    out.push_back(static_cast<uint8_t>(length | 0x80));
    length >>= 7;
  }
  out.push_back(static_cast<uint8_t>(length));
}

// A cursor over bytes it does not own, so the data must outlive it. Get and GetLength compare with
// Left() before they touch a byte.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t Left() const { return size_ - pos_; }
  // On false neither `value` nor the position has changed.
  bool Get(uint64_t& value, int bytes) {
    if (Left() < static_cast<size_t>(bytes)) return false;
    value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | data_[pos_ + static_cast<size_t>(i)];
    pos_ += static_cast<size_t>(bytes);
    return true;
  }
  // 0 when cut short, -1 when longer than 5 bytes or above 32 bits, else 1.
  int GetLength(uint32_t& length) {
    uint64_t value = 0;
    // Five bytes carry 35 bits, hence the 64-bit sum; the fifth byte can push it past 32 bits,
    // which the test against UINT32_MAX catches.
    for (int shift = 0; shift < 35; shift += 7) {
      if (Left() == 0) return 0;
      const uint8_t byte = data_[pos_++];
      value |= static_cast<uint64_t>(byte & 0x7f) << shift;
      if (!(byte & 0x80)) {
        if (value > UINT32_MAX) return -1;
        length = static_cast<uint32_t>(value);
        return 1;
      }
    }
    return -1;
  }
  const uint8_t* Here() const { return data_ + pos_; }
  void Skip(size_t n) { pos_ += n; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace

std::vector<uint8_t> WriteReplay(const ReplayFile& r) {
  std::vector<uint8_t> runs;
  uint32_t runCount = 0;
  // Each pass takes the longest stretch in which neither side's buttons change; a replay without
  // ticks yields no runs. buttons2 must be as long as buttons1, since Ticks() counts buttons1
  // alone.
  for (uint32_t t = 0; t < r.Ticks();) {
    const uint8_t b1 = r.buttons1[t], b2 = r.buttons2[t];
    uint32_t end = t + 1;
    while (end < r.Ticks() && r.buttons1[end] == b1 && r.buttons2[end] == b2) ++end;
    // Side 1 holding left (1) and side 2 jumping (4) give 1 | 4 << 3 = 0x21.
    runs.push_back(static_cast<uint8_t>((b1 & 7) | (b2 & 7) << 3));
    PutLength(runs, end - t);
    ++runCount;
    t = end;
  }
  // The header carries the run count ahead of the runs, so these were coded into their own buffer
  // first.
  std::vector<uint8_t> out(ReplayMagic, ReplayMagic + 4);
  Put(out, ReplayFormatVersion, 2);
  Put(out, r.stateEncoding, 2);
  Put(out, static_cast<uint64_t>(r.startUtc), 8);
  Put(out, r.Ticks(), 4);
  Put(out, r.finalHash, 8);
  Put(out, runCount, 4);
  Put(out, r.marks.size(), 4);
  out.insert(out.end(), runs.begin(), runs.end());
  for (const ReplayMark& m : r.marks) {
    Put(out, m.tick, 4);
    out.push_back(static_cast<uint8_t>(m.kind));
    out.push_back(m.points1);
    out.push_back(m.points2);
  }
  return out;
}

ReplayError ReadReplay(const uint8_t* data, size_t size, ReplayFile& replay) {
  // Emptied before the first check, and filled only by the move at the end, so every error return
  // leaves it empty.
  replay = ReplayFile{};
  if (size > MaxReplayBytes) return ReplayError::TooLarge;
  if (size < 4) return ReplayError::Truncated;
  // Tested before the header's full length, so a short file of another kind is NotAReplay and a
  // short one with the right magic is Truncated.
  if (std::memcmp(data, ReplayMagic, 4) != 0) return ReplayError::NotAReplay;
  if (size < HeaderBytes) return ReplayError::Truncated;
  Reader in(data + 4, size - 4);
  uint64_t format = 0, encoding = 0, start = 0, ticks = 0, hash = 0, runs = 0, marks = 0;
  // The header's Gets need no check of their own, as HeaderBytes are known to be there.
  in.Get(format, 2);
  if (format > ReplayFormatVersion) return ReplayError::LaterVersion;
  if (format == 0) return ReplayError::BadValue;
  in.Get(encoding, 2);
  in.Get(start, 8);
  in.Get(ticks, 4);
  in.Get(hash, 8);
  in.Get(runs, 4);
  in.Get(marks, 4);
  // A run covers at least a tick, and a tick ends at most a point and a match; every run then
  // takes at least two bytes, every mark seven.
  if (ticks > MaxReplayTicks || runs > ticks || marks > 2 * ticks) return ReplayError::BadCounts;
  // The counts come from 32-bit fields but are held in 64 bits, so these products cannot wrap.
  // Both count checks stand before the reserves, which MaxReplayTicks then bounds.
  if (runs * 2 + marks * MarkBytes > in.Left()) return ReplayError::Truncated;
  ReplayFile r;
  r.stateEncoding = static_cast<uint16_t>(encoding);
  r.startUtc = static_cast<int64_t>(start);
  r.finalHash = hash;
  r.buttons1.reserve(static_cast<size_t>(ticks));
  r.buttons2.reserve(static_cast<size_t>(ticks));
  for (uint64_t k = 0; k < runs; ++k) {
    uint64_t both = 0;
    uint32_t length = 0;
    if (!in.Get(both, 1)) return ReplayError::Truncated;
    const int got = in.GetLength(length);
    if (got == 0) return ReplayError::Truncated;
    // Refuses a length that GetLength could not fit, a run of no ticks, and a byte with bit 6 or 7
    // set, which belong to neither side.
    if (got < 0 || length == 0 || (both & ~0x3fu) != 0) return ReplayError::BadValue;
    // Checked before the insert, so the buttons never outgrow `ticks` and this subtraction never
    // wraps.
    if (length > ticks - r.buttons1.size()) return ReplayError::BadCounts;
    r.buttons1.insert(r.buttons1.end(), length, static_cast<uint8_t>(both & 7));
    r.buttons2.insert(r.buttons2.end(), length, static_cast<uint8_t>(both >> 3));
  }
  if (r.buttons1.size() != ticks) return ReplayError::BadCounts;
  // The earlier check counted two bytes a run, but a run of 128 ticks or more takes at least
  // three. Asking again here lets the loop's Gets go unchecked.
  if (in.Left() < marks * MarkBytes) return ReplayError::Truncated;
  uint32_t lastTick = 0;
  for (uint64_t k = 0; k < marks; ++k) {
    uint64_t tick = 0, kind = 0, p1 = 0, p2 = 0;
    in.Get(tick, 4);
    in.Get(kind, 1);
    in.Get(p1, 1);
    in.Get(p2, 1);
    // Equal ticks pass, because one tick can end both a point and a match; going backwards does
    // not, as readers rely on the order.
    if (tick == 0 || tick > ticks || tick < lastTick || (kind != 1 && kind != 2)) return ReplayError::BadValue;
    lastTick = static_cast<uint32_t>(tick);
    r.marks.push_back(ReplayMark{lastTick, static_cast<ReplayMark::Kind>(kind), static_cast<uint8_t>(p1),
                                 static_cast<uint8_t>(p2)});
  }
  if (in.Left() != 0) return ReplayError::TrailingBytes;
  replay = std::move(r);
  return ReplayError::None;
}

std::string ReplayErrorText(ReplayError error) {
  switch (error) {
    case ReplayError::None:
      return "a replay";
    case ReplayError::TooLarge:
      return "the file is too large to be a replay (more than " + std::to_string(MaxReplayBytes >> 20) + " MiB)";
    case ReplayError::Truncated:
      return "the replay file is cut short";
    case ReplayError::NotAReplay:
      return "not a Parvona replay";
    case ReplayError::LaterVersion:
      return "a replay from a later version of the game: update the game";
    case ReplayError::BadCounts:
      return "the replay's counts do not fit the file";
    case ReplayError::BadValue:
      return "the replay holds a value out of range";
    case ReplayError::TrailingBytes:
      return "the replay file goes on after its end";
  }
  // Reached only by a value outside the enum, since every enumerator returns above.
  return "?";
}

bool StoreReplayBytes(const std::string& dir, const std::string& file, const std::vector<uint8_t>& bytes,
                      std::string& path, std::string& error) {
  // The temporary file sits in the target's own directory, so the rename stays within one file
  // system.
  const std::string partial = dir + "/." + file + ".part";
  path = dir + "/" + file;
  FILE* out = std::fopen(partial.c_str(), "wb");
  bool written = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // Buffered bytes may reach the disk only at fclose, so its failure counts as a failed write.
  if (out && std::fclose(out) != 0) written = false;
  if (!written) {
    // The text is made before remove, which can change errno.
    error = "cannot write " + partial + ": " + std::strerror(errno);
    std::remove(partial.c_str());
    return false;
  }
  if (std::rename(partial.c_str(), path.c_str()) != 0) {
    error = "cannot rename " + partial + " to " + path + ": " + std::strerror(errno);
    std::remove(partial.c_str());
    return false;
  }
  return true;
}
