// A replay's name on its server.
#include "replay/replay_name.h"

#include <cstring>

#include "net/protocol.h"

namespace {

// Settles a name by its length, 26 or 27, then checks its characters one by one.
bool Base32(char c) { return (c >= 'A' && c <= 'Z') || (c >= '2' && c <= '7'); }

}  // namespace

bool ValidReplayName(const std::string& name) {
  size_t first = 0;
  if (name.size() == ReplayNameLength + 1) {
    // strchr also finds the string's closing zero, so a NUL character is refused separately.
    if (name[0] == '\0' || !std::strchr(RoomCodeAlphabet, name[0])) return false;
    first = 1;
  } else if (name.size() != ReplayNameLength) {
    return false;
  }
  for (size_t i = first; i < name.size(); ++i) {
    if (!Base32(name[i])) return false;
  }
  return true;
}
