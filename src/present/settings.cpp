// What the player chose and the desktop game keeps between runs: the volume, the window's size
// and full screen, in a small text file of key=value lines.
#include "present/settings.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

#ifdef PARVONA_DESKTOP_WINDOW
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

// Holds the run's settings in memory and, in the desktop build, mirrors them to a file. Starting
// picks the path and parses the text line by line over the defaults. Later changes meet in one
// function, which compares, stores and then rewrites the whole file while a path is kept.
Settings current;
bool kept = false;
std::string keptPath;

std::string_view Trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The number must fill the whole text: "40" passes, "40x" stops early and is refused. `value` may
// be altered even then, so use it only after true.
bool WholeNumber(std::string_view s, int& value) {
  const char* end = s.data() + s.size();
  const auto [stop, error] = std::from_chars(s.data(), end, value);
  return !s.empty() && error == std::errc() && stop == end;
}

// One key=value line into the settings; anything it does not know changes nothing.
void TakeLine(std::string_view line, Settings& s) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return;
  const std::string_view key = Trimmed(line.substr(0, eq));
  int value = 0;
  if (!WholeNumber(Trimmed(line.substr(eq + 1)), value)) return;
  // 80 passes and 50 does not. When a key appears twice, the last valid line wins.
  if (key == "volume" && value >= 0 && value <= 120 && value % 40 == 0)
    s.volume = value;
  else if (key == "scale" && value >= 1 && value <= MaxWindowScale)
    s.scale = value;
  else if (key == "fullscreen" && (value == 0 || value == 1))
    s.fullScreen = value == 1;
}

#ifdef PARVONA_DESKTOP_WINDOW

// A settings file is a few dozen bytes: anything much longer is not one.
constexpr size_t MaxFileBytes = 4096;

// A single write may take only part of the bytes, so `done` moves on by what was taken; an
// interrupted call is tried again.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Each folder on the way, as mkdir -p; true when the last one is a folder.
bool MakeFolders(const std::string& folder) {
  // Searching from 1 skips the leading slash. For "/home/u/.config" the parts are "/home",
  // "/home/u", then the whole path once no slash is left.
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  // EEXIST also comes back for a plain file of that name, hence this last look.
  struct stat st;
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

#endif

}  // namespace

Settings ParseSettings(const std::string& text) {
  Settings s;
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    TakeLine(rest.substr(0, end), s);
    // The last line may lack its newline. Without this break, npos + 1 would wrap to 0, nothing
    // would be removed and the loop would never end.
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return s;
}

std::string FormatSettings(const Settings& s) {
  std::string text = "# Parvona's settings, written by the game when they change.\n";
  // NoVolume is left out because -1 would be refused on reading; the missing line gives the same
  // default back.
  if (s.volume != Settings::NoVolume) text += "volume=" + std::to_string(s.volume) + "\n";
  text += "scale=" + std::to_string(s.scale) + "\n";
  text += std::string("fullscreen=") + (s.fullScreen ? "1" : "0") + "\n";
  return text;
}

std::string SettingsPath(const char* xdgConfigHome, const char* home) {
  if (xdgConfigHome && xdgConfigHome[0] == '/') return std::string(xdgConfigHome) + "/parvona/settings";
  if (home && home[0] == '/') return std::string(home) + "/.config/parvona/settings";
  return "";
}

#ifdef PARVONA_DESKTOP_WINDOW

Settings ReadSettings(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat st;
  std::string text;
  bool whole = false;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    // One byte over the limit, so a file that is too long shows itself in the size check below.
    char buffer[MaxFileBytes + 1];
    for (;;) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 || text.size() + static_cast<size_t>(n) > MaxFileBytes) break;
      if (n == 0) {
        // Set at end of file alone: after a read error or too much text, the part already read is
        // dropped for the defaults.
        whole = true;
        break;
      }
      text.append(buffer, static_cast<size_t>(n));
    }
  }
  close(fd);
  return whole ? ParseSettings(text) : Settings{};
}

bool WriteSettings(const std::string& path, const Settings& settings) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0 || !MakeFolders(path.substr(0, slash))) return false;
  std::string temporary = path + ".XXXXXX";
  // Fills in the X's in place, so `temporary` then names the real file for the rename or unlink.
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, FormatSettings(settings));
  // Closed even after a failed write, and its result counts, since close can report a late write
  // error.
  const bool closed = close(fd) == 0;
  if (written && closed && rename(temporary.c_str(), path.c_str()) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

void StartSettings(bool keep) {
  keptPath = keep ? SettingsPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")) : "";
  // An empty path, from `keep` being false or no usable folder, turns off both reading and
  // writing.
  kept = !keptPath.empty();
  current = kept ? ReadSettings(keptPath) : Settings{};
}

#else

// The handheld and the browser keep nothing.
void StartSettings(bool) { ResetSettings(); }

#endif

const Settings& CurrentSettings() { return current; }

bool SettingsKept() { return kept; }

namespace {

void Changed(const Settings& next) {
  // Pressing volume up at 120 gives the same settings, so the file is not rewritten.
  if (next == current) return;
  current = next;
#ifdef PARVONA_DESKTOP_WINDOW
  if (kept) WriteSettings(keptPath, current);
#endif
}

}  // namespace

void RememberVolume(int level) {
  Settings next = current;
  next.volume = level;
  Changed(next);
}

void RememberWindow(int scale, bool fullScreen) {
  Settings next = current;
  next.scale = scale;
  // Both fields change in one copy, so a new window costs one write at most.
  next.fullScreen = fullScreen;
  Changed(next);
}

void ResetSettings() {
  current = Settings{};
  kept = false;
  keptPath.clear();
}
