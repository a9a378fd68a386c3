// What the player chose and the desktop game keeps between runs: the volume, the window's size
// and full screen, in a small text file of key=value lines.
#pragma once
#include <string>

struct Settings {
  static constexpr int NoVolume = -1;
  int volume = NoVolume;  // the volume keys' level (0, 40, 80 or 120); NoVolume: start-up's own levels
  int scale = 1;          // the window: 1, 2 or 3 times 640x480
  bool fullScreen = false;
  bool operator==(const Settings& o) const {
    return volume == o.volume && scale == o.scale && fullScreen == o.fullScreen;
  }
};

constexpr int MaxWindowScale = 3;

// The file's text as settings: lines it does not know, or whose value is out of range, are
// skipped, so each of those keeps its default.
Settings ParseSettings(const std::string& text);
std::string FormatSettings(const Settings& settings);
// $XDG_CONFIG_HOME/parvona/settings, or $HOME/.config/parvona/settings when XDG_CONFIG_HOME is
// unset or not an absolute path (either argument may be null); "" when there is neither.
std::string SettingsPath(const char* xdgConfigHome, const char* home);
// The settings in a file: the defaults when it is missing, unreadable or damaged.
Settings ReadSettings(const std::string& path);
// Writes a temporary file in the same folder and renames it over the old one, making the
// folders first; false when any step failed (the old file, if any, is then as it was).
bool WriteSettings(const std::string& path, const Settings& settings);

// This run's settings. StartSettings(true) reads the file that the environment names and
// writes each later change to it; StartSettings(false) keeps the defaults and writes nothing,
// as do the handheld's and the browser's builds always.
void StartSettings(bool keep);
const Settings& CurrentSettings();
bool SettingsKept();
// Takes a new level, or window, for this run, writing the file when kept and changed. A
// write that fails loses only the change.
void RememberVolume(int level);
void RememberWindow(int scale, bool fullScreen);
// Back to a fresh process's: the defaults, nothing kept.
void ResetSettings();
