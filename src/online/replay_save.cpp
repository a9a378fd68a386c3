// Where parvona-online keeps the players' own replays.
#include "online/replay_save.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

std::string ReplayFolderFor(const char* xdgDataHome, const char* home) {
  std::string data;
  if (xdgDataHome && xdgDataHome[0] == '/') {
    data = xdgDataHome;
  } else if (home && home[0] == '/') {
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
  if (ec) {
    error = "cannot make " + folder + ": " + ec.message();
    return false;
  }
  path = folder + "/" + name;
  const std::string partial = folder + "/." + name + ".part";
  FILE* out = std::fopen(partial.c_str(), "wb");
  bool written = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (out && std::fclose(out) != 0) written = false;
  if (!written) {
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
