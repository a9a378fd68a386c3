// Where a replay to watch comes from: a file, or a server's link to one.
#include "online/replay_source.h"

#include "client/ws_client.h"
#include "replay/replay_name.h"

namespace {

const char* const Shapes = "a replay file, http://HOST:PORT/#replay=NAME or http://HOST:PORT/replays/NAME";

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

bool ParseReplaySource(const std::string& arg, ReplaySource& source, std::string& error) {
  const bool https = StartsWith(arg, "https://");
  if (!https && !StartsWith(arg, "http://")) {
    if (arg.empty() || arg.find("://") != std::string::npos) {
      error = "not a replay file or link: '" + arg + "' (give " + Shapes + ")";
      return false;
    }
    source = ReplaySource{};
    source.file = arg;
    return true;
  }
  std::string base, name;
  if (const size_t hash = arg.find('#'); hash != std::string::npos) {
    if (arg.compare(hash + 1, 7, "replay=") != 0) {
      error = "not a replay link: " + arg + " (give " + Shapes + ")";
      return false;
    }
    name = arg.substr(hash + 8);
    base = arg.substr(0, hash);
  } else if (const size_t at = arg.rfind("/replays/"); at != std::string::npos && at > arg.find("://") + 2) {
    name = arg.substr(at + 9);
    base = arg.substr(0, at + 1);
  } else {
    error = "not a replay link: " + arg + " (give " + Shapes + ")";
    return false;
  }
  if (!ValidReplayName(name)) {
    error = "not a replay's name: '" + name + "' (26 of the letters A-Z and digits 2-7, as the server's link gives it)";
    return false;
  }
  WsAddress address;
  if (!ParseWsUrl((https ? "wss://" : "ws://") + base.substr(https ? 8 : 7), address, error)) return false;
  // As a page would: replays/NAME beside the page the link opens, which is the server's root
  // unless a front serves it below a path of its own.
  std::string path = address.path.substr(0, address.path.rfind('/') + 1);
  if (path.find_first_of("?%") != std::string::npos) {
    error = "not a replay link: " + arg + " (give " + Shapes + ")";
    return false;
  }
  source = ReplaySource{};
  source.remote = true;
  source.tls = https;
  source.host = address.host;
  source.port = address.port;
  source.name = name;
  source.path = path + "replays/" + name;
  return true;
}
