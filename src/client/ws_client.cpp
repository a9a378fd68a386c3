// WebSocket client connections on libwebsockets: queue, frame reassembly, close reasons.
#include "client/ws_client.h"

#include <ev.h>
#include <libwebsockets.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "client/lws_loop.h"

int64_t SteadyMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

bool ParseWsUrl(const std::string& url, WsAddress& a, std::string& error) {
  std::string rest;
  if (url.rfind("ws://", 0) == 0) {
    a.tls = false;
    rest = url.substr(5);
  } else if (url.rfind("wss://", 0) == 0) {
    a.tls = true;
    rest = url.substr(6);
  } else {
    error = "not a ws:// or wss:// address: " + url;
    return false;
  }
  size_t slash = rest.find('/');
  std::string hostPort = rest.substr(0, slash);
  a.path = slash == std::string::npos ? "/" : rest.substr(slash);
  std::string port;
  a.host = hostPort;
  if (!hostPort.empty() && hostPort[0] == '[') {
    size_t close = hostPort.find(']');
    if (close == std::string::npos || (close + 1 < hostPort.size() && hostPort[close + 1] != ':')) {
      error = "bad address in " + url;
      return false;
    }
    a.host = hostPort.substr(1, close - 1);
    if (close + 1 < hostPort.size()) port = hostPort.substr(close + 2);
  } else if (size_t colon = hostPort.find(':'); colon != std::string::npos) {
    a.host = hostPort.substr(0, colon);
    port = hostPort.substr(colon + 1);
    if (port.empty()) port = "-";
  }
  a.port = a.tls ? 443 : 80;
  if (!port.empty()) {
    char* end = nullptr;
    long n = std::strtol(port.c_str(), &end, 10);
    if (*end != '\0' || n < 1 || n > 65535 || !std::isdigit(static_cast<unsigned char>(port[0]))) {
      error = "bad port in " + url;
      return false;
    }
    a.port = static_cast<int>(n);
  }
  if (a.host.empty()) {
    error = "no host in " + url;
    return false;
  }
  return true;
}

namespace {

// A frame's size on the wire: 2 header bytes, 2 or 8 more for long payloads, 4 for the
// mask of a client's frame.
int64_t FrameBytes(size_t payload, bool masked) {
  int64_t header = payload < 126 ? 2 : payload < 65536 ? 4 : 10;
  return static_cast<int64_t>(payload) + header + (masked ? 4 : 0);
}

}  // namespace

int WsClientCallback(lws* wsi, int reason, void*, void* in, size_t len) {
  auto* c = static_cast<WsConnection*>(lws_get_opaque_user_data(wsi));
  switch (reason) {
    case LWS_CALLBACK_CLIENT_ESTABLISHED:
      if (!c) return -1;
      c->open_ = true;
      if (!c->queue_.empty()) lws_callback_on_writable(wsi);
      return 0;
    case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
      if (c) {
        c->closed_ = true;
        c->open_ = false;
        c->wsi_ = nullptr;
        c->closeReason_ = in ? std::string(static_cast<const char*>(in), len) : "could not connect";
        if (c->closeReason_.empty()) c->closeReason_ = "could not connect";
      }
      return 0;
    case LWS_CALLBACK_CLIENT_RECEIVE: {
      if (!c) return -1;
      const auto* bytes = static_cast<const uint8_t*>(in);
      c->partial_.insert(c->partial_.end(), bytes, bytes + len);
      if (lws_is_final_fragment(wsi) && lws_remaining_packet_payload(wsi) == 0) {
        std::vector<uint8_t> message;
        message.swap(c->partial_);
        c->wireReceived_ += FrameBytes(message.size(), false);
        if (c->onMessage) c->onMessage(message.data(), message.size());
      }
      return 0;
    }
    case LWS_CALLBACK_CLIENT_WRITEABLE: {
      // Everything queued goes out now unless the socket is full.
      while (c && c->sentFront_ < c->queue_.size()) {
        std::vector<uint8_t>& framed = c->queue_[c->sentFront_];
        size_t size = framed.size() - LWS_PRE;
        // Before lws_write, which masks the payload in place.
        if (c->onWrite) c->onWrite(framed.data() + LWS_PRE, size);
        if (lws_write(wsi, framed.data() + LWS_PRE, size, LWS_WRITE_BINARY) < static_cast<int>(size)) return -1;
        c->wireSent_ += FrameBytes(size, true);
        ++c->sentFront_;
        if (c->sentFront_ < c->queue_.size() && lws_send_pipe_choked(wsi)) {
          lws_callback_on_writable(wsi);
          return 0;
        }
      }
      if (c) {
        c->queue_.clear();
        c->sentFront_ = 0;
      }
      return 0;
    }
    case LWS_CALLBACK_CLIENT_CLOSED:
      if (c) {
        c->closed_ = true;
        c->open_ = false;
        c->wsi_ = nullptr;
        if (c->closeReason_.empty()) c->closeReason_ = "closed";
      }
      return 0;
    default:
      return 0;
  }
}

namespace {

int Callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
  return WsClientCallback(wsi, reason, user, in, len);
}

const lws_protocols clientProtocols[] = {
    {"parvona", Callback, 0, 4096, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

// lws services the timers that are due before it polls and then polls for the next one, so a
// timer that fell due just then would leave it polling: the wake-up breaks the poll itself.
struct Wake {
  lws_sorted_usec_list_t sul;  // first, so the timer's pointer is the Wake's
  lws_context* context;
  bool rang;
};

void WakeUp(lws_sorted_usec_list_t* sul) {
  Wake* wake = reinterpret_cast<Wake*>(sul);
  wake->rang = true;
  lws_cancel_service(wake->context);
}

void WakeUpEv(struct ev_loop*, ev_timer* timer, int) { static_cast<Wake*>(timer->data)->rang = true; }

}  // namespace

void WsConnection::Send(std::vector<uint8_t> message) {
  if (closed_) return;
  std::vector<uint8_t> framed(LWS_PRE + message.size());
  std::memcpy(framed.data() + LWS_PRE, message.data(), message.size());
  // Straight to the kernel when nothing waits before it and the socket has room, rather than
  // a turn of the loop later (the check also makes the write legal outside the callback).
  if (open_ && wsi_ && sentFront_ == queue_.size() && !lws_send_pipe_choked(wsi_)) {
    if (onWrite) onWrite(framed.data() + LWS_PRE, message.size());
    if (lws_write(wsi_, framed.data() + LWS_PRE, message.size(), LWS_WRITE_BINARY) < 0) {
      lws_set_timeout(wsi_, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
    } else {
      wireSent_ += FrameBytes(message.size(), true);
    }
    return;
  }
  queue_.push_back(std::move(framed));
  if (open_ && wsi_) lws_callback_on_writable(wsi_);
}

void WsConnection::Close() {
  onMessage = nullptr;
  onWrite = nullptr;
  queue_.clear();
  sentFront_ = 0;
  if (wsi_) lws_set_timeout(wsi_, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
  closed_ = true;
  open_ = false;
  if (closeReason_.empty()) closeReason_ = "given up";
}

WsClientContext::WsClientContext(bool manyConnections) {
  lws_set_log_level(LLL_ERR, nullptr);
  lws_context_creation_info info{};
  info.port = CONTEXT_PORT_NO_LISTEN;
  info.protocols = clientProtocols;
  info.gid = static_cast<gid_t>(-1);
  info.uid = static_cast<uid_t>(-1);
  info.options = LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
  // No fd_limit_per_thread: below the process's file limit it makes lws find a socket's
  // connection by walking its whole table on every event. Its tables follow the limit instead.
  context_ = manyConnections ? CreateContextOnLibev(info, loop_) : lws_create_context(&info);
}

WsClientContext::~WsClientContext() {
  if (context_) lws_context_destroy(context_);
  if (loop_) ev_loop_destroy(loop_);
}

WsConnection* WsClientContext::Connect(const std::string& url, std::string& error) {
  WsAddress a;
  if (!ParseWsUrl(url, a, error)) return nullptr;
  auto c = std::make_unique<WsConnection>();
  lws_client_connect_info ci{};
  ci.context = context_;
  ci.address = a.host.c_str();
  ci.port = a.port;
  ci.path = a.path.c_str();
  ci.host = a.host.c_str();
  ci.origin = a.host.c_str();
  ci.protocol = "parvona";
  ci.ssl_connection = a.tls ? LCCSCF_USE_SSL : 0;
  ci.opaque_user_data = c.get();
  ci.pwsi = &c->wsi_;
  if (!lws_client_connect_via_info(&ci) && !c->closed_) {
    error = "cannot connect to " + url;
    return nullptr;
  }
  connections_.push_back(std::move(c));
  return connections_.back().get();
}

void WsClientContext::RunUntil(int64_t deadlineUs, int64_t slackUs) {
  Wake wake{};
  wake.context = context_;
  int64_t left = deadlineUs - SteadyMicros();
  if (left <= 0) return;
  if (loop_) {
    // On libev the wake-up is libev's own timer: lws re-arms its timers only inside its
    // callbacks. lws_service() would run the loop until it had nothing left to watch.
    ev_timer timer;
    // libev waits in whole milliseconds too, rounding up: the slack is already in its wait.
    ev_timer_init(&timer, WakeUpEv, static_cast<double>(left) / 1e6, 0.0);
    timer.data = &wake;
    ev_now_update(loop_);
    ev_timer_start(loop_, &timer);
    while (!wake.rang && SteadyMicros() < deadlineUs) ev_run(loop_, EVRUN_ONCE);
    ev_timer_stop(loop_, &timer);
    return;
  }
  lws_sul_schedule(context_, 0, &wake.sul, WakeUp, left + std::clamp<int64_t>(slackUs, 0, 999));
  while (!wake.rang && SteadyMicros() < deadlineUs) lws_service(context_, 0);
  lws_sul_cancel(&wake.sul);
}

void WsClientContext::ServeReady() {
  if (loop_) ev_run(loop_, EVRUN_NOWAIT);
}
