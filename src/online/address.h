// Where an online game meets: the server's WebSocket address, and the link a host sends.
#pragma once
#include <string>

// The port parvona-server listens on when none is given.
constexpr int OnlineDefaultPort = 7373;

// A server as a player names it: HOST, HOST:PORT, http(s)://HOST[:PORT][/], ws(s)://...
// Empty: 127.0.0.1 on the default port. Sets `url` to the ws:// or wss:// address.
bool ServerUrl(const std::string& server, std::string& url, std::string& error);

// A join argument: a bare room code, or a link http(s)://HOST[:PORT]/#CODE that also names
// the server (its ws:// or wss:// address goes to `url`, else `url` is left alone).
// With `watch`, the link to watch a room, http(s)://HOST[:PORT]/#watch=CODE, or a bare code.
bool ParseJoin(const std::string& arg, std::string& code, std::string& url, std::string& error, bool watch = false);

// The link to send for a room: http://HOST:PORT/#CODE (https:// for a wss:// server); with
// `watch`, the link to watch it, .../#watch=CODE.
std::string RoomLink(const std::string& url, const std::string& code, bool watch = false);

// The link to a room's replay on its server: http://HOST:PORT/#replay=NAME (https:// for a
// wss:// server); "" for a name that is not one a server gives.
std::string ReplayLink(const std::string& url, const std::string& name);
