// parvona-server's command line: where to listen, what to serve, the limits.
#include "server/options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

const char* const ServerUsage =
    "usage: parvona-server [--bind ADDRESS] [--port N] [--site DIR] [--replays DIR]\n"
    "                      [--replays-days N] [--replays-kept N]\n"
    "                      [--max-rooms N] [--idle-seconds N] [--max-queued-kib N]\n"
    "                      [--max-messages-per-second N] [--max-failed-joins N]\n"
    "                      [--rejoin-seconds N] [--max-spectators N]\n"
    "       parvona-server --version\n"
    "  --site DIR serves the web pages of DIR; --replays DIR writes each room's replay to\n"
    "  DIR/NAME.pvr, serves it at /replays/NAME and, with --site too, gives the players its link.\n"
    "  Replays go after --replays-days days (30), the oldest first beyond --replays-kept (200000).\n";

namespace {

bool Number(const char* text, long low, long high, long& value) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtol(text, &end, 10);
  return errno == 0 && *end == '\0' && value >= low && value <= high && text[0] != '+' && text[0] != '-';
}

// The limits that are a whole number as given: the option, its range, the field.
struct WholeLimit {
  const char* name;
  long low, high;
  int ServerLimits::*field;
};
constexpr WholeLimit WholeLimits[] = {
    {"--max-rooms", 1, 100000, &ServerLimits::maxRooms},
    {"--idle-seconds", 1, 3600, &ServerLimits::idleSeconds},
    {"--replays-days", 1, 36500, &ServerLimits::replaysDays},
    {"--replays-kept", 1, 100000000, &ServerLimits::replaysKept},
    {"--max-messages-per-second", 10, 100000, &ServerLimits::maxMessagesPerSecond},
    {"--max-failed-joins", 1, 100000, &ServerLimits::maxFailedJoinsPerMinute},
    {"--rejoin-seconds", 1, 240, &ServerLimits::rejoinSeconds},
    {"--max-spectators", 0, 10000, &ServerLimits::maxSpectators},
};

}  // namespace

bool ParseServerOptions(int argc, char** argv, ServerOptions& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    if (name == "--version") {
      o.version = true;
      continue;
    }
    if (name == "--help" || name == "-h") {
      o.help = true;
      continue;
    }
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!value) {
      error = name + " needs a value";
      return false;
    }
    ++i;
    long n = 0;
    auto number = [&](long low, long high) {
      if (Number(value, low, high, n)) return true;
      error = name + " wants a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ", not '" +
              value + "'";
      return false;
    };
    const WholeLimit* limit = nullptr;
    for (const WholeLimit& l : WholeLimits) {
      if (name == l.name) limit = &l;
    }
    if (limit) {
      if (!number(limit->low, limit->high)) return false;
      o.limits.*(limit->field) = static_cast<int>(n);
    } else if (name == "--bind") {
      o.bind = value;
    } else if (name == "--port") {
      if (!number(1, 65535)) return false;
      o.port = static_cast<int>(n);
    } else if (name == "--site") {
      o.site = value;
    } else if (name == "--replays") {
      o.replays = value;
    } else if (name == "--max-queued-kib") {
      if (!number(4, 1 << 20)) return false;
      o.limits.maxQueuedBytes = static_cast<size_t>(n) * 1024;
    } else {
      error = "unknown option " + name;
      return false;
    }
  }
  return true;
}
