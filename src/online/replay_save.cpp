// Where parvona-online keeps the players' own replays.
#include "online/replay_save.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "replay/replay_file.h"

// Picks the per-user replay folder from the two environment values given, and stores a replay's
// bytes in a folder it first creates.
std::string ReplayFolderFor(const char* xdgDataHome, const char* home) {
  std::string data;
  if (xdgDataHome && xdgDataHome[0] == '/') {
    data = xdgDataHome;
  } else if (home && home[0] == '/') {
    // With home "/home/ana" the result is "/home/ana/.local/share/parvona/replays".
    data = std::string(home) + "/.local/share";
  } else {
    return "";
  }
  return data + "/parvona/replays";
}

bool SaveReplayFile(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes,
                    std::string& path, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The return value is no test here: create_directories also returns false when the folder
  // already exists.
  if (ec) {
    error = "cannot make " + folder + ": " + ec.message();
    return false;
  }
  return StoreReplayBytes(folder, name, bytes, path, error);
}
