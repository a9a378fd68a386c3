// Where an online game meets: the server's WebSocket address, and the link a host sends.
#include "online/address.h"

#include <cctype>

#include "client/ws_client.h"
#include "net/protocol.h"
#include "replay/replay_name.h"

namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

bool ServerUrl(const std::string& server, std::string& url, std::string& error) {
  std::string candidate;
  if (server.empty()) {
    candidate = "ws://127.0.0.1:" + std::to_string(OnlineDefaultPort) + "/";
  } else if (StartsWith(server, "ws://") || StartsWith(server, "wss://")) {
    candidate = server;
  } else if (StartsWith(server, "http://")) {
    candidate = "ws://" + server.substr(7);
  } else if (StartsWith(server, "https://")) {
    candidate = "wss://" + server.substr(8);
  } else if (server.find("://") != std::string::npos) {
    error =
        "not a server address: " + server + " (give HOST, HOST:PORT or a ws://, wss://, http:// or https:// address)";
    return false;
  } else {
    // A bare host gets the server's own port, not the web's 80.
    const bool hasPort = server.find(':') != std::string::npos && server.front() != '[';
    const bool bracketedWithPort = server.front() == '[' && server.find("]:") != std::string::npos;
    candidate = "ws://" + server + (hasPort || bracketedWithPort ? "" : ":" + std::to_string(OnlineDefaultPort));
  }
  // A link's room code is not part of the address.
  if (size_t hash = candidate.find('#'); hash != std::string::npos) candidate.erase(hash);
  // The server's endpoint is its root: an address without a path gets "/".
  if (candidate.find('/', candidate.find("://") + 3) == std::string::npos) candidate += '/';
  WsAddress address;
  if (!ParseWsUrl(candidate, address, error)) return false;
  url = candidate;
  return true;
}

bool ParseJoin(const std::string& arg, std::string& code, std::string& url, std::string& error, bool watch) {
  const size_t hash = arg.find('#');
  std::string candidate = hash == std::string::npos ? arg : arg.substr(hash + 1);
  for (char& c : candidate) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (watch && candidate.rfind("WATCH=", 0) == 0) candidate.erase(0, 6);
  if (!ValidRoomCode(candidate.c_str(), candidate.size())) {
    error = "not a room code: " + arg + " (six letters and digits, or the link http://HOST:PORT/#" +
            (watch ? "watch=CODE)" : "CODE)");
    return false;
  }
  if (hash != std::string::npos && hash > 0 && !ServerUrl(arg.substr(0, hash), url, error)) return false;
  code = candidate;
  return true;
}

namespace {

// The server's page with `fragment` after its #, or "" when the address is not a server's.
std::string PageLink(const std::string& url, const std::string& fragment) {
  WsAddress address;
  std::string error;
  if (!ParseWsUrl(url, address, error)) return "";
  std::string host = address.host.find(':') != std::string::npos ? "[" + address.host + "]" : address.host;
  const bool defaultPort = address.port == (address.tls ? 443 : 80);
  return std::string(address.tls ? "https://" : "http://") + host +
         (defaultPort ? "" : ":" + std::to_string(address.port)) + "/#" + fragment;
}

}  // namespace

std::string RoomLink(const std::string& url, const std::string& code, bool watch) {
  const std::string link = PageLink(url, (watch ? "watch=" : "") + code);
  return link.empty() ? code : link;
}

std::string ReplayLink(const std::string& url, const std::string& name) {
  // The name comes from the server: nothing but a name goes into a link or onto a terminal.
  return ValidReplayName(name) ? PageLink(url, "replay=" + name) : "";
}
