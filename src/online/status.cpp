// The line of text online play shows on the court: the room, the wait, the round trip, the end.
// It holds 52 characters.
#include "online/status.h"

namespace {

std::string Playing(const ClientCore& core) {
  const int dropped = core.PeerDroppedSeconds();
  if (dropped >= 0) return "the other player's connection dropped - " + std::to_string(dropped) + " s";
  std::string text = std::string("room ") + core.Code();
  if (core.Role() == ClientRole::Spectator) {
    text += " - watching";
  } else if (core.Stats().rttMs >= 0) {
    text += " - " + std::to_string(core.Stats().rttMs) + " ms";
  }
  if (core.Watching() > 0 && core.Role() != ClientRole::Spectator) {
    text += " - " + std::to_string(core.Watching()) + " watching";
  }
  return text;
}

}  // namespace

std::string StatusText(const ClientCore& core, bool hosting) {
  switch (core.Phase()) {
    case ClientPhase::Idle:
    case ClientPhase::Connecting:
      return "connecting";
    case ClientPhase::Waiting:
      if (core.Queued()) {
        return core.QueuedMs() >= LonelyMs ? "nobody else is looking yet - still looking" : "looking for a player";
      }
      if (core.Role() == ClientRole::Spectator) return std::string("room ") + core.Code() + " - waiting for the match";
      return hosting ? std::string("room ") + core.Code() + " - waiting for the other player"
                     : "waiting for the other player";
    case ClientPhase::Playing:
      return Playing(core);
    case ClientPhase::Reconnecting:
      return "connection lost - reconnecting";
    case ClientPhase::Ended:
      break;
  }
  // The server names what ended the room ("the other player left", ...).
  return core.EndText() + " - Esc quits, H hosts, Q quick";
}
