// A replay file: both sides' buttons for every tick of a room, run-length coded, with a header
// that says what stepping them must reach and an index of where points and matches ended.
// Little-endian; docs/replays.md has every field.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// "PVRP": the first bytes of every replay file.
constexpr uint8_t ReplayMagic[4] = {'P', 'V', 'R', 'P'};
constexpr uint16_t ReplayFormatVersion = 1;
// A file larger than this is refused before it is read: a whole day of play is far less.
constexpr size_t MaxReplayBytes = 32u << 20;
// A day of play at 100 ticks a second.
constexpr uint32_t MaxReplayTicks = 24u * 3600u * 100u;

// The game's own button numbers in two-player mode for each side's left, right and jump: the
// trace tool's scripts name buttons by them.
constexpr int GameButtons[2][3] = {{2, 6, 10}, {12, 13, 11}};

struct ReplayMark {
  enum class Kind : uint8_t { Point = 1, Match = 2 };
  uint32_t tick;  // the mark is after this tick
  Kind kind;
  uint8_t points1, points2;  // the score then (a match's final score)
};

struct ReplayFile {
  uint16_t stateEncoding = 0;  // the match state's encoding version of the game that played it
  int64_t startUtc = 0;        // seconds since 1970
  uint64_t finalHash = 0;      // the state's hash after the last tick
  std::vector<uint8_t> buttons1, buttons2;  // per tick, tick 1 first (bit 0 left, 1 right, 2 jump)
  std::vector<ReplayMark> marks;            // in tick order
  uint32_t Ticks() const { return static_cast<uint32_t>(buttons1.size()); }
};

std::vector<uint8_t> WriteReplay(const ReplayFile& replay);

enum class ReplayError {
  None,
  TooLarge,       // over MaxReplayBytes
  Truncated,      // ends before what its header announces
  NotAReplay,     // another magic
  LaterVersion,   // a format version after this game's
  BadCounts,      // counts the file cannot hold, or that disagree
  BadValue,       // a button, a mark or a run out of range
  TrailingBytes,  // more after its end
};

// Reads a whole file; on failure `replay` is left empty and the error says why.
ReplayError ReadReplay(const uint8_t* data, size_t size, ReplayFile& replay);
// In words for people: "the replay file is cut short", ...
std::string ReplayErrorText(ReplayError error);

// Writes `bytes` to dir/file through a hidden temporary file renamed into place, so nobody ever
// reads half a replay. False with `error` in words on failure (nothing is left behind).
bool StoreReplayBytes(const std::string& dir, const std::string& file, const std::vector<uint8_t>& bytes,
                      std::string& path, std::string& error);
