// A room's replay in the trace tool's script format, and the folder that keeps the newest.
#include "server/replay.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "net/protocol.h"
#include "replay/replay_file.h"

namespace {

// The game's button numbers in two-player mode, as the trace script names them.
void AppendButtons(std::string& line, uint8_t buttons, const int (&numbers)[3]) {
  if (buttons & ButtonLeft) line += " " + std::to_string(numbers[0]);
  if (buttons & ButtonRight) line += " " + std::to_string(numbers[1]);
  if (buttons & ButtonJump) line += " " + std::to_string(numbers[2]);
}

}  // namespace

void Replay::Add(uint32_t tick, uint8_t buttons1, uint8_t buttons2) {
  ticks_ = tick;
  if (buttons1 == last1_ && buttons2 == last2_) return;
  changes_.push_back(Change{tick, buttons1, buttons2});
  last1_ = buttons1;
  last2_ = buttons2;
}

std::string Replay::Script(const std::vector<std::string>& comments) const {
  std::string text = "# args: --mode twoplayer --ticks " + std::to_string(ticks_) + "\n";
  for (const std::string& comment : comments) text += "# " + comment + "\n";
  for (const Change& change : changes_) {
    std::string line = std::to_string(change.tick) + " hold";
    AppendButtons(line, change.buttons1, GameButtons[0]);
    AppendButtons(line, change.buttons2, GameButtons[1]);
    text += line + "\n";
  }
  return text;
}

bool StoreReplay(const std::string& dir, const std::string& name, const std::string& text, int keep,
                 std::string& error) {
  namespace fs = std::filesystem;
  fs::path path = fs::path(dir) / name;
  fs::path partial = fs::path(dir) / ("." + name + ".part");
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    file << text;
    file.flush();
    if (!file) {
      error = "cannot write " + partial.string() + ": " + std::strerror(errno);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(partial, path, ec);
  if (ec) {
    error = "cannot rename " + partial.string() + ": " + ec.message();
    fs::remove(partial, ec);
    return false;
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    std::string file = entry.path().filename().string();
    if (entry.is_regular_file(ec) && file.size() > 7 && file.front() != '.' &&
        file.compare(file.size() - 7, 7, ".script") == 0) {
      names.push_back(file);
    }
  }
  std::sort(names.begin(), names.end());
  for (size_t i = 0; i + static_cast<size_t>(keep) < names.size(); ++i) fs::remove(fs::path(dir) / names[i], ec);
  return true;
}
