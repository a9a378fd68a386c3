// The line of text online play shows on the court: the room, the wait, the round trip, the end.
#include "online/status.h"

std::string StatusText(const ClientCore& core, bool hosting) {
  switch (core.Phase()) {
    case ClientPhase::Idle:
    case ClientPhase::Connecting:
      return "connecting";
    case ClientPhase::Waiting:
      return hosting ? std::string("room ") + core.Code() + " - waiting for the other player"
                     : "waiting for the other player";
    case ClientPhase::Playing:
      if (core.Stats().rttMs < 0) return std::string("room ") + core.Code();
      return std::string("room ") + core.Code() + " - " + std::to_string(core.Stats().rttMs) + " ms";
    case ClientPhase::Ended:
      break;
  }
  // The server names what ended the room ("the other player left", ...).
  return core.EndText() + " - Esc quits, H hosts again";
}
