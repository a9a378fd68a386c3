// Where a replay to watch comes from: a file, or a server that keeps replays for a while.
#pragma once
#include <string>

struct ReplaySource {
  bool remote = false;
  std::string file;  // a file's path
  // A server's replay: GET `path` from `host`:`port`, over TLS for https.
  bool tls = false;
  std::string host;
  int port = 0;
  std::string path;
  std::string name;
};

// FILE, or a link: http(s)://HOST[:PORT]/#replay=NAME or http(s)://HOST[:PORT]/replays/NAME
// (below a path of its own for a server behind a front). A link with a bad name or any other
// shape is refused with `error` set, before anything connects.
bool ParseReplaySource(const std::string& arg, ReplaySource& source, std::string& error);
