// The folder of a server's replays.
#include "server/replay.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "replay/replay_file.h"
#include "replay/replay_name.h"

namespace {

bool EndsWith(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return s.size() > n && s.compare(s.size() - n, n, suffix) == 0;
}

// A file this folder keeps: a replay of ours or an earlier server's script, never a
// temporary file (they start with a dot).
bool IsReplay(const std::string& name) {
  return name[0] != '.' && (EndsWith(name, ".pvr") || EndsWith(name, ".script"));
}

}  // namespace

std::string ReplayPathFor(const std::string& dir, const std::string& requestPath) {
  static const std::string prefix = "/replays/";
  if (dir.empty() || requestPath.compare(0, prefix.size(), prefix) != 0) return "";
  const std::string name = requestPath.substr(prefix.size());
  return ValidReplayName(name) ? dir + "/" + name + ".pvr" : "";
}

ReplayFolder::ReplayFolder(std::string dir, int keepDays, int keepCount, int64_t nowUtc)
    : dir_(std::move(dir)), keepDays_(keepDays), keepCount_(keepCount) {
  if (DIR* folder = opendir(dir_.c_str())) {
    while (const dirent* entry = readdir(folder)) {
      const std::string name = entry->d_name;
      struct stat info;
      // Not followed: a link named like a replay is not one of ours.
      if (!IsReplay(name) || fstatat(dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
          !S_ISREG(info.st_mode)) {
        continue;
      }
      kept_.push_back(Kept{static_cast<int64_t>(info.st_mtim.tv_sec), name});
    }
    closedir(folder);
  }
  std::sort(kept_.begin(), kept_.end(), [](const Kept& a, const Kept& b) {
    return a.modifiedUtc != b.modifiedUtc ? a.modifiedUtc < b.modifiedUtc : a.name < b.name;
  });
  agedAtUtc_ = nowUtc - 60;
  Prune(nowUtc);
}

void ReplayFolder::Add(Kept kept) {
  // Nearly always the newest: the clock may have been set back since an older one.
  auto at = std::upper_bound(kept_.begin(), kept_.end(), kept.modifiedUtc,
                             [](int64_t t, const Kept& k) { return t < k.modifiedUtc; });
  kept_.insert(at, std::move(kept));
}

void ReplayFolder::Remove(const Kept& kept) { unlink((dir_ + "/" + kept.name).c_str()); }

void ReplayFolder::Prune(int64_t nowUtc) {
  if (nowUtc - agedAtUtc_ >= 60) {
    agedAtUtc_ = nowUtc;
    const int64_t oldest = nowUtc - int64_t{keepDays_} * 86400;
    while (!kept_.empty() && kept_.front().modifiedUtc < oldest) {
      Remove(kept_.front());
      kept_.pop_front();
    }
  }
  while (kept_.size() > static_cast<size_t>(keepCount_)) {
    Remove(kept_.front());
    kept_.pop_front();
  }
}

bool ReplayFolder::Store(const std::string& name, const std::vector<uint8_t>& bytes, int64_t nowUtc,
                         std::string& path, std::string& error) {
  const std::string file = name + ".pvr";
  if (!StoreReplayBytes(dir_, file, bytes, path, error)) return false;
  Add(Kept{nowUtc, file});
  Prune(nowUtc);
  return true;
}
