// The bot's connections to the server, whichever WebSocket client carries them: libwebsockets
// (what the game's own clients use) or the light clients' plain sockets.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class BotLink {
 public:
  virtual ~BotLink() = default;
  virtual void Send(std::vector<uint8_t> message) = 0;
  // Gives the connection up: nothing more is sent or delivered.
  virtual void Close() = 0;
  virtual bool Open() const = 0;
  virtual bool Closed() const = 0;
  // WebSocket bytes each way: payload and framing.
  virtual int64_t WireSent() const = 0;
  virtual int64_t WireReceived() const = 0;

  std::function<void(const uint8_t* data, size_t size)> onMessage;
  // Called with each message just before it goes to the kernel (for timing).
  std::function<void(const uint8_t* data, size_t size)> onWrite;
};

class BotLinks {
 public:
  virtual ~BotLinks() = default;
  virtual bool Ready() const = 0;
  // Starts connecting to a ws:// URL; the link lives as long as this. Null with `error` set
  // when it cannot even start.
  virtual BotLink* Connect(const std::string& url, std::string& error) = 0;
  // Serves every connection until the steady clock (SteadyMicros) reaches `deadlineUs`; it may
  // return up to `slackUs` late rather than spin.
  virtual void RunUntil(int64_t deadlineUs, int64_t slackUs) = 0;
  // Serves what is ready now without waiting.
  virtual void ServeReady() = 0;
};

// The game's WebSocket client (libwebsockets on libev).
std::unique_ptr<BotLinks> MakeLwsLinks();
// Plain nonblocking sockets on epoll, ws:// to a numeric IPv4 address only: each message one
// masked binary frame in one send(), as libwebsockets sends it, without its per-frame poll()
// and read of the kernel's random source for the mask.
std::unique_ptr<BotLinks> MakePlainLinks();
