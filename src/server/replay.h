// The folder of a server's replays: one file per room, DIR/NAME.pvr, found by its name only,
// and kept within an age and a count.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// The file that answers a request for `requestPath`, "/replays/NAME" as the HTTP library hands
// it over (decoded, without a query), or "" when NAME is not a name this server gives
// (ValidReplayName): no request reaches any other file, and none lists the folder.
std::string ReplayPathFor(const std::string& dir, const std::string& requestPath);

// Replays are removed oldest first by modification time, never by name: those older than
// keepDays, and beyond keepCount. Only the folder's own regular files named *.pvr (and the
// *.script replays of earlier servers) count; anything else, subfolders and symbolic links are
// left alone.
class ReplayFolder {
 public:
  // Reads what the folder holds and prunes it. The folder is read only here: later it changes
  // only through Store, so a busy server never walks a folder of a month's rooms again.
  ReplayFolder(std::string dir, int keepDays, int keepCount, int64_t nowUtc);
  // Writes DIR/NAME.pvr through a temporary file, then prunes: the oldest beyond the count at
  // once, the old ones at most once a minute. False with `error` set when it was not written.
  bool Store(const std::string& name, const std::vector<uint8_t>& bytes, int64_t nowUtc, std::string& path,
             std::string& error);
  size_t Count() const { return kept_.size(); }

 private:
  struct Kept {
    int64_t modifiedUtc;
    std::string name;
  };
  void Add(Kept kept);
  void Prune(int64_t nowUtc);
  void Remove(const Kept& kept);

  std::string dir_;
  int keepDays_, keepCount_;
  std::deque<Kept> kept_;  // oldest first
  int64_t agedAtUtc_ = 0;  // when the old ones were last looked for
};
