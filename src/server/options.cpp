// parvona-server's command line: where to listen, what to serve, the limits.
#include "server/options.h"

#include "net/protocol.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Reads the command line into a ServerOptions in one pass from left to right. An option that takes
// a value uses up the argument after it; whole-number limits are looked up in a table, the others
// have a branch each. Parsing stops at the first bad option with a text in `error`, and what was
// set before it stays set, so the options are for use when the result is true. The two ports are
// compared after the pass, since their options may come in either order.
const char* const ServerUsage =
    "usage: parvona-server [--bind ADDRESS] [--port N] [--site DIR] [--replays DIR]\n"
    "                      [--replays-days N] [--replays-kept N]\n"
    "                      [--max-rooms N] [--idle-seconds N] [--max-queued-kib N]\n"
    "                      [--max-messages-per-second N] [--max-failed-joins N]\n"
    "                      [--rejoin-seconds N] [--max-spectators N]\n"
    "                      [--shard LETTER] [--metrics [ADDRESS:]PORT] [--drain-seconds N]\n"
    "       parvona-server --version\n"
    "  --site DIR serves the web pages of DIR; --replays DIR writes each room's replay to\n"
    "  DIR/NAME.pvr, serves it at /replays/NAME and, with --site too, gives the players its link.\n"
    "  Replays go after --replays-days days (30), the oldest first beyond --replays-kept (200000).\n"
    "  --shard LETTER starts every room code and replay name with LETTER (one of the codes'\n"
    "  letters). --metrics serves /metrics on its own address (127.0.0.1 when none is given).\n"
    "  SIGTERM drains: no new rooms, each playing room ends after its match or after\n"
    "  --drain-seconds (300); a second SIGTERM, or SIGINT, ends every room at once.\n";

namespace {

// strtol reports overflow through errno alone, so errno is cleared first, and `end` must reach the
// terminator: "80x" stops at the x and fails. A leading sign is refused even where the number
// would fit, as in "+80". `value` may be written even when the result is false.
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
  // A pointer to member, so one branch of the parser can write whichever int field the row names.
  int ServerLimits::*field;
};
// Every upper bound here fits an int, which the parser's cast from long relies on.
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
    // The two flags are handled before a value is asked for, so either can be the last argument.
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
    } else if (name == "--shard") {
      // The length is checked first: strchr also finds the terminator, so an empty value would
      // otherwise pass as a letter.
      if (std::strlen(value) != 1 || !std::strchr(RoomCodeAlphabet, value[0])) {
        error =
            std::string("--shard wants one of the room codes' letters ") + RoomCodeAlphabet + ", not '" + value + "'";
        return false;
      }
      o.shard = value[0];
    } else if (name == "--metrics") {
      // PORT, ADDRESS:PORT or [IPv6]:PORT; no address means this machine only, never the world.
      const std::string given = value;
      // The last colon splits, since an IPv6 address has colons of its own: "[::1]:9100" gives the
      // host "[::1]", then "::1" without its brackets, and the port "9100". Plain "9100" and
      // ":9100" both leave the host empty.
      const size_t colon = given.rfind(':');
      std::string host = colon == std::string::npos ? "" : given.substr(0, colon);
      if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
      const std::string port = colon == std::string::npos ? given : given.substr(colon + 1);
      if (!Number(port.c_str(), 1, 65535, n)) {
        error = "--metrics wants [ADDRESS:]PORT with a port from 1 to 65535, not '" + given + "'";
        return false;
      }
      o.metricsBind = host.empty() ? "127.0.0.1" : host;
      o.metricsPort = static_cast<int>(n);
    } else if (name == "--drain-seconds") {
      if (!number(0, 86400)) return false;
      o.drainSeconds = static_cast<int>(n);
    } else if (name == "--max-queued-kib") {
      if (!number(4, 1 << 20)) return false;
      // Widened before the multiplication: the largest value, 1048576 KiB, is 1073741824 bytes.
      o.limits.maxQueuedBytes = static_cast<size_t>(n) * 1024;
    } else {
      error = "unknown option " + name;
      return false;
    }
  }
  // libwebsockets would share the one listening socket between the two: the figures would be
  // on the players' port.
  if (o.metricsPort == o.port) {
    error = "--metrics needs a port of its own, not the players' " + std::to_string(o.port);
    return false;
  }
  return true;
}
