// A server's replay over HTTP(S) on libwebsockets' client, bounded in time and in size.
#include "online/replay_fetch.h"

#include <libwebsockets.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "replay/replay_file.h"

namespace {

struct Fetch {
  std::vector<uint8_t> bytes;
  int status = 0;
  bool done = false;      // the whole answer arrived
  bool finished = false;  // nothing more will come, whatever came
  bool tooLarge = false;
  std::string failure;
};

// The loop's wake-up at the deadline (first, so the timer's pointer is the Deadline's).
struct Deadline {
  lws_sorted_usec_list_t sul;
  lws_context* context;
  bool passed;
};

void DeadlinePassed(lws_sorted_usec_list_t* sul) {
  Deadline* deadline = reinterpret_cast<Deadline*>(sul);
  deadline->passed = true;
  lws_cancel_service(deadline->context);
}

void Finish(lws* wsi, Fetch* fetch) {
  fetch->finished = true;
  lws_cancel_service(lws_get_context(wsi));
}

int FetchCallback(lws* wsi, lws_callback_reasons reason, void*, void* in, size_t len) {
  auto* fetch = static_cast<Fetch*>(lws_get_opaque_user_data(wsi));
  if (!fetch) return 0;
  switch (reason) {
    case LWS_CALLBACK_CLIENT_CONNECTION_ERROR: {
      const char* why = static_cast<const char*>(in);
      fetch->failure = !why ? "could not connect" : len ? std::string(why, len) : std::string(why);
      Finish(wsi, fetch);
      return 0;
    }
    case LWS_CALLBACK_ESTABLISHED_CLIENT_HTTP: {
      fetch->status = static_cast<int>(lws_http_client_http_response(wsi));
      if (fetch->status != 200) {
        Finish(wsi, fetch);
        return -1;
      }
      // A body announced too large is refused before a byte of it is read.
      char length[24] = {};
      if (lws_hdr_copy(wsi, length, sizeof length, WSI_TOKEN_HTTP_CONTENT_LENGTH) > 0 &&
          std::strtoull(length, nullptr, 10) > MaxReplayBytes) {
        fetch->tooLarge = true;
        Finish(wsi, fetch);
        return -1;
      }
      return 0;
    }
    case LWS_CALLBACK_RECEIVE_CLIENT_HTTP: {
      char buffer[LWS_PRE + 65536];
      char* at = buffer + LWS_PRE;
      int size = static_cast<int>(sizeof buffer - LWS_PRE);
      return lws_http_client_read(wsi, &at, &size) < 0 ? -1 : 0;
    }
    case LWS_CALLBACK_RECEIVE_CLIENT_HTTP_READ: {
      if (fetch->bytes.size() + len > MaxReplayBytes) {
        fetch->tooLarge = true;
        Finish(wsi, fetch);
        return -1;
      }
      const auto* from = static_cast<const uint8_t*>(in);
      fetch->bytes.insert(fetch->bytes.end(), from, from + len);
      return 0;
    }
    case LWS_CALLBACK_COMPLETED_CLIENT_HTTP:
      fetch->done = true;
      Finish(wsi, fetch);
      return 0;
    case LWS_CALLBACK_CLOSED_CLIENT_HTTP:
      Finish(wsi, fetch);
      return 0;
    default:
      return 0;
  }
}

const lws_protocols fetchProtocols[] = {
    {"parvona-replay", FetchCallback, 0, 65536, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

// The context is its own, for one fetch: made and gone before the game starts.
struct Context {
  lws_context* context = nullptr;
  ~Context() {
    if (context) lws_context_destroy(context);
  }
};

}  // namespace

FetchResult FetchReplay(const ReplaySource& source, std::vector<uint8_t>& bytes, std::string& error, int timeoutMs) {
  bytes.clear();
  const std::string where = (source.tls ? "https://" : "http://") +
                            (source.host.find(':') != std::string::npos ? "[" + source.host + "]" : source.host) + ":" +
                            std::to_string(source.port);
  // Its errors come back in words through the callback; lws would print them too.
  lws_set_log_level(0, nullptr);
  lws_context_creation_info info{};
  info.port = CONTEXT_PORT_NO_LISTEN;
  info.protocols = fetchProtocols;
  info.gid = static_cast<gid_t>(-1);
  info.uid = static_cast<uid_t>(-1);
  info.options = LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
  // Reads of 64 KiB rather than lws' 4 KiB: a replay near the size limit comes in a second, not two.
  info.pt_serv_buf_size = 65536;
  Fetch fetch;  // before the context, whose end may still call back with it
  Context context;
  context.context = lws_create_context(&info);
  if (!context.context) {
    error = "the HTTP client did not start";
    return FetchResult::Failed;
  }
  lws_client_connect_info ci{};
  ci.context = context.context;
  ci.address = source.host.c_str();
  ci.port = source.port;
  ci.path = source.path.c_str();
  ci.host = source.host.c_str();
  ci.method = "GET";
  ci.local_protocol_name = fetchProtocols[0].name;
  ci.ssl_connection = source.tls ? LCCSCF_USE_SSL : 0;
  ci.opaque_user_data = &fetch;
  if (!lws_client_connect_via_info(&ci) && !fetch.finished) {
    error = "cannot connect to " + where;
    return FetchResult::Failed;
  }
  Deadline deadline{};
  deadline.context = context.context;
  lws_sul_schedule(context.context, 0, &deadline.sul, DeadlinePassed, static_cast<lws_usec_t>(timeoutMs) * 1000);
  while (!fetch.finished && !deadline.passed) lws_service(context.context, 0);
  lws_sul_cancel(&deadline.sul);

  if (fetch.tooLarge) {
    error = ReplayErrorText(ReplayError::TooLarge);
    return FetchResult::TooLarge;
  }
  if (fetch.status == 404) {
    error = "the server no longer keeps this replay (or never made it)";
    return FetchResult::NotFound;
  }
  if (fetch.done && fetch.status == 200) {
    bytes.swap(fetch.bytes);
    return FetchResult::Fetched;
  }
  if (fetch.status != 0 && fetch.status != 200) {
    error = where + " answered HTTP " + std::to_string(fetch.status) + " for " + source.path;
  } else if (!fetch.failure.empty()) {
    error = "cannot fetch the replay from " + where + ": " + fetch.failure;
  } else if (!fetch.finished) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", timeoutMs / 1000.0);
    error = "no whole replay from " + where + " within " + seconds + " s";
  } else {
    error = "the connection to " + where + " closed before the whole replay came";
  }
  return FetchResult::Failed;
}
