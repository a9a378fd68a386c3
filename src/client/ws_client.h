// WebSocket client connections on libwebsockets (ws:// and wss://), for native online clients:
// one single-threaded context carries any number of connections and wakes at set times.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct ev_loop;
struct lws;
struct lws_context;

// Where to connect: parsed from ws://HOST[:PORT][/PATH] or wss://...
struct WsAddress {
  bool tls = false;
  std::string host;
  int port = 0;
  std::string path = "/";
};
bool ParseWsUrl(const std::string& url, WsAddress& address, std::string& error);

class WsConnection {
 public:
  void Send(std::vector<uint8_t> message);
  // Gives the connection up: nothing more is sent or delivered, and lws closes it.
  void Close();
  bool Open() const { return open_; }
  bool Closed() const { return closed_; }
  const std::string& CloseReason() const { return closeReason_; }
  // WebSocket bytes each way: payload and framing (headers and the client's mask).
  int64_t WireSent() const { return wireSent_; }
  int64_t WireReceived() const { return wireReceived_; }

  std::function<void(const uint8_t* data, size_t size)> onMessage;
  // Called with each message just before it goes to the kernel (for timing).
  std::function<void(const uint8_t* data, size_t size)> onWrite;

 private:
  friend class WsClientContext;
  friend int WsClientCallback(lws*, int, void*, void*, size_t);
  lws* wsi_ = nullptr;
  bool open_ = false, closed_ = false;
  std::string closeReason_;
  std::vector<std::vector<uint8_t>> queue_;  // each with LWS_PRE bytes of headroom
  size_t sentFront_ = 0;
  std::vector<uint8_t> partial_;
  int64_t wireSent_ = 0, wireReceived_ = 0;
};

class WsClientContext {
 public:
  // With `manyConnections`, libev's loop (epoll here) serves the sockets instead of poll(),
  // which looks at every connection on every wake-up: for a process of hundreds of them.
  // Where libev's plugin is missing, poll() serves them all the same.
  explicit WsClientContext(bool manyConnections = false);
  ~WsClientContext();
  WsClientContext(const WsClientContext&) = delete;
  WsClientContext& operator=(const WsClientContext&) = delete;
  bool Ready() const { return context_ != nullptr; }

  // Starts connecting; the connection lives as long as the context. Null with `error` set
  // when the URL is bad or the connection could not even start.
  WsConnection* Connect(const std::string& url, std::string& error);
  // Services every connection until the steady clock reaches `deadlineUs` (microseconds).
  // lws waits in whole milliseconds, so it spins through the last one; with `slackUs` (up to
  // 999) it may return that much late instead, and sleeps.
  void RunUntil(int64_t deadlineUs, int64_t slackUs = 0);
  // Serves what is ready now without waiting: messages that arrived are delivered. Only on
  // libev's loop; with poll() it does nothing (RunUntil serves them).
  void ServeReady();

 private:
  lws_context* context_ = nullptr;
  struct ev_loop* loop_ = nullptr;
  std::vector<std::unique_ptr<WsConnection>> connections_;
};

// The steady clock in microseconds, the clock RunUntil waits on.
int64_t SteadyMicros();
