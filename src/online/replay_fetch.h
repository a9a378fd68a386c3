// A replay that a server keeps, fetched over HTTP or HTTPS (libwebsockets' client) before the
// viewer's window opens.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "online/replay_source.h"

enum class FetchResult {
  Fetched,
  NotFound,  // the server keeps no replay of that name (any more)
  TooLarge,  // more than MaxReplayBytes, announced or received: no more is read
  Failed,    // no connection, another answer, or no whole answer within the time
};

// GET source.path from the source's server; `bytes` holds the body when fetched. `error` says
// what went wrong in words, for the other results.
FetchResult FetchReplay(const ReplaySource& source, std::vector<uint8_t>& bytes, std::string& error,
                        int timeoutMs = 10000);
