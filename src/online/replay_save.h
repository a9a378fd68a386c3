// Where parvona-online keeps the players' own replays, and how one is written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// $XDG_DATA_HOME/parvona/replays, or $HOME/.local/share/parvona/replays when XDG_DATA_HOME is
// unset, empty or not absolute (as the XDG base directories say); "" when neither is usable.
// Null for a variable that is not set.
std::string ReplayFolderFor(const char* xdgDataHome, const char* home);

// Writes `bytes` to folder/name, making the folders, through a temporary file renamed into
// place: a replay is there whole or not at all. False with `error` set.
bool SaveReplayFile(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes,
                    std::string& path, std::string& error);
