// parvona-server's command line.
#pragma once
#include <string>

#include "server/limits.h"

// The port when none is given: above the privileged range and named by no service in /etc/services.
constexpr int DefaultPort = 7373;

struct ServerOptions {
  std::string bind = "127.0.0.1";
  int port = DefaultPort;
  std::string site;     // empty: relay only, no web pages
  std::string replays;  // empty: no replays written
  ServerLimits limits;
  char shard = 0;  // 0: none; else one of RoomCodeAlphabet, the first letter of every code
  std::string metricsBind = "127.0.0.1";
  int metricsPort = 0;     // 0: no /metrics
  int drainSeconds = 300;  // after SIGTERM, how long playing rooms may finish their match
  bool version = false;
  bool help = false;
};

extern const char* const ServerUsage;

// False with `error` set on an unknown option or a bad value.
bool ParseServerOptions(int argc, char** argv, ServerOptions& options, std::string& error);
