// The light clients' WebSocket connections: plain nonblocking sockets on one epoll set.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>

#include "client/ws_client.h"
#include "links.h"

namespace {

// Runs many WebSocket client connections on nonblocking sockets: PlainLinks opens them and waits
// on epoll, then hands each event to the PlainLink whose pointer was registered with the socket. A
// link goes from Connecting to Handshaking once its socket is writable without error, to Open on a
// 101 reply, and to Closed when something fails or Close is called. Send frames a message and
// Write queues in out_ what the socket refuses, for Flush to send later; incoming bytes gather in
// in_ until TakeFrames finds whole frames. Connecting, reading and flushing advance just while
// RunUntil or ServeReady is being called.
enum class LinkState { Connecting, Handshaking, Open, Closed };

class PlainLink : public BotLink {
 public:
  // Takes over fd, which Close gives back. The | 1 keeps mask_ from starting at zero, a value the
  // xorshift in Send could not leave.
  PlainLink(int epoll, int fd, std::string request, uint64_t maskSeed)
      : epoll_(epoll), fd_(fd), request_(std::move(request)), mask_(maskSeed | 1) {}
  ~PlainLink() override { Close(); }

  void Send(std::vector<uint8_t> message) override;
  void Close() override;
  bool Open() const override { return state_ == LinkState::Open; }
  bool Closed() const override { return state_ == LinkState::Closed; }
  int64_t WireSent() const override { return wireSent_; }
  int64_t WireReceived() const override { return wireReceived_; }

  // What epoll said of the socket.
  void Serve(uint32_t events);

 private:
  void Lost() { Close(); }
  void Watch(bool writable);
  void Write(const uint8_t* data, size_t size);
  void Flush();
  void Read();
  void TakeFrames();

  int epoll_, fd_;
  LinkState state_ = LinkState::Connecting;
  std::string request_;
  uint64_t mask_;
  bool watchingWrites_ = true;
  std::vector<std::vector<uint8_t>> early_;  // messages given before the handshake was done
  std::vector<uint8_t> out_, in_;            // bytes the kernel would not take yet; a partial frame
  int64_t wireSent_ = 0, wireReceived_ = 0;
};

// Write, Flush, Send and Read can all end here through Lost, so a caller that goes on afterwards
// has to look at fd_ or state_ again. A second call finds fd_ at -1 and closes nothing.
void PlainLink::Close() {
  if (fd_ >= 0) close(fd_);  // which also takes it out of the epoll set
  fd_ = -1;
  state_ = LinkState::Closed;
  onMessage = nullptr;
  onWrite = nullptr;
}

// EPOLLOUT is asked for just while bytes wait: the set is level-triggered, so an idle writable
// socket would end each wait at once. watchingWrites_ starts true to match what Connect registers.
void PlainLink::Watch(bool writable) {
  if (fd_ < 0 || writable == watchingWrites_) return;
  epoll_event e{};
  e.events = EPOLLIN | (writable ? EPOLLOUT : 0u);
  e.data.ptr = this;
  if (epoll_ctl(epoll_, EPOLL_CTL_MOD, fd_, &e) == 0) watchingWrites_ = writable;
}

void PlainLink::Write(const uint8_t* data, size_t size) {
  // With older bytes still queued, a direct send would put the new ones ahead of them and garble
  // the stream, so they join the queue instead.
  if (out_.empty()) {
    ssize_t n = send(fd_, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Lost();
    if (n == static_cast<ssize_t>(size)) return;
    size_t sent = n > 0 ? static_cast<size_t>(n) : 0;
    data += sent;
    size -= sent;
  }
  out_.insert(out_.end(), data, data + size);
  Watch(true);
}

void PlainLink::Flush() {
  if (out_.empty()) return Watch(false);
  ssize_t n = send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL);
  if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Lost();
  if (n > 0) out_.erase(out_.begin(), out_.begin() + n);
  Watch(!out_.empty());
}

void PlainLink::Send(std::vector<uint8_t> message) {
  if (state_ == LinkState::Closed) return;
  if (state_ != LinkState::Open) {
    // Kept unframed: Read passes these to Send again once the link is Open, so onWrite hears of
    // them then and not now.
    early_.push_back(std::move(message));
    return;
  }
  if (onWrite) onWrite(message.data(), message.size());
  // A client's frame: final, binary, masked; the game's messages are short.
  uint8_t frame[14 + 126];
  size_t header = 2, size = message.size();
  frame[0] = 0x82;
  if (size < 126) {
    frame[1] = static_cast<uint8_t>(0x80 | size);
  } else if (size <= sizeof frame - 8) {
    // The two-byte length, high byte first: a message of 130 bytes gives 0 and 130, and a frame of
    // 4 + 4 + 130 = 138 bytes. The limit is 140 - 8 = 132, what the buffer holds besides this
    // header and the mask.
    frame[1] = 0x80 | 126;
    frame[2] = static_cast<uint8_t>(size >> 8);
    frame[3] = static_cast<uint8_t>(size);
    header = 4;
  } else {
    return Lost();  // no message of the game comes near
  }
  // Any four bytes do: the mask only keeps a client from steering what proxies see.
  mask_ ^= mask_ << 13;
  mask_ ^= mask_ >> 7;
  mask_ ^= mask_ << 17;
  uint8_t* mask = frame + header;
  for (int i = 0; i < 4; ++i) mask[i] = static_cast<uint8_t>(mask_ >> (8 * i));
  for (size_t i = 0; i < size; ++i) frame[header + 4 + i] = message[i] ^ mask[i % 4];
  wireSent_ += static_cast<int64_t>(header + 4 + size);
  Write(frame, header + 4 + size);
}

void PlainLink::Serve(uint32_t events) {
  if (fd_ < 0) return;
  if (state_ == LinkState::Connecting) {
    int error = 0;
    socklen_t length = sizeof error;
    // A nonblocking connect leaves its outcome in SO_ERROR, so a refusal that comes after Connect
    // has returned shows up here.
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return Lost();
    if (!(events & EPOLLOUT)) return;
    state_ = LinkState::Handshaking;
    Write(reinterpret_cast<const uint8_t*>(request_.data()), request_.size());
    if (fd_ >= 0 && out_.empty()) Watch(false);
    return;
  }
  if (events & EPOLLOUT) Flush();
  if (fd_ >= 0 && (events & (EPOLLIN | EPOLLERR | EPOLLHUP))) Read();
}

void PlainLink::Read() {
  uint8_t buffer[16384];
  ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return Lost();
  if (n < 0) return;
  in_.insert(in_.end(), buffer, buffer + n);
  if (state_ == LinkState::Handshaking) {
    const char* text = reinterpret_cast<const char*>(in_.data());
    const char* end = static_cast<const char*>(memmem(text, in_.size(), "\r\n\r\n", 4));
    if (!end) return;
    if (in_.size() < 12 || std::memcmp(text, "HTTP/1.1 101", 12) != 0) return Lost();
    // Bytes behind the blank line already belong to frames and stay in in_ for TakeFrames below.
    in_.erase(in_.begin(), in_.begin() + (end + 4 - text));
    // Has to come before the loop over the early messages, or Send would put them back into
    // early_.
    state_ = LinkState::Open;
    std::vector<std::vector<uint8_t>> early;
    early.swap(early_);
    for (auto& m : early) Send(std::move(m));
  }
  TakeFrames();
}

void PlainLink::TakeFrames() {
  // Counts the bytes of frames already taken. They are erased together after the loop, so that f
  // and the pointer given to onMessage keep pointing at the frame while it is handled.
  size_t at = 0;
  while (state_ == LinkState::Open && in_.size() - at >= 2) {
    const uint8_t* f = in_.data() + at;
    const uint8_t opcode = f[0] & 0x0f;
    size_t header = 2, size = f[1] & 0x7f;
    if (size == 126) {
      if (in_.size() - at < 4) break;
      // Length bytes 1 and 44 make 256 + 44 = 300, so the frame takes 304 bytes with its header.
      size = static_cast<size_t>(f[2] << 8 | f[3]);
      header = 4;
    } else if (size == 127 || (f[1] & 0x80) || !(f[0] & 0x80)) {
      return Lost();  // the server's frames are short, unmasked and whole
    }
    if (in_.size() - at < header + size) break;
    at += header + size;
    wireReceived_ += static_cast<int64_t>(header + size);
    if (opcode == 2 && onMessage) {
      onMessage(f + header, size);
    } else if (opcode == 8) {
      return Lost();
    } else if (opcode == 9) {
      // A ping: the same bytes back as a pong, masked with zeros.
      std::vector<uint8_t> pong{0x8a, static_cast<uint8_t>(0x80 | size), 0, 0, 0, 0};
      pong.insert(pong.end(), f + header, f + header + size);
      Write(pong.data(), pong.size());
    }
  }
  if (fd_ >= 0) in_.erase(in_.begin(), in_.begin() + static_cast<long>(at));
}

class PlainLinks : public BotLinks {
 public:
  PlainLinks() : epoll_(epoll_create1(EPOLL_CLOEXEC)), seed_(std::random_device{}()) {}
  ~PlainLinks() override {
    links_.clear();
    if (epoll_ >= 0) close(epoll_);
  }
  bool Ready() const override { return epoll_ >= 0; }
  BotLink* Connect(const std::string& url, std::string& error) override;
  void RunUntil(int64_t deadlineUs, int64_t slackUs) override;
  void ServeReady() override { Serve(0); }

 private:
  // Waits up to timeoutUs (0: not at all) and serves what is ready.
  void Serve(int64_t timeoutUs);

  int epoll_;
  std::mt19937_64 seed_;
  // Connect adds links and they stay here, closed or not, until the destructor: epoll events and
  // Connect's callers hold raw pointers to them.
  std::vector<std::unique_ptr<PlainLink>> links_;
};

BotLink* PlainLinks::Connect(const std::string& url, std::string& error) {
  WsAddress a;
  if (!ParseWsUrl(url, a, error)) return nullptr;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(a.port));
  if (a.tls || inet_pton(AF_INET, a.host.c_str(), &address.sin_addr) != 1) {
    error = "light clients connect to ws:// at a numeric IPv4 address, not " + url;
    return nullptr;
  }
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("no socket: ") + std::strerror(errno);
    return nullptr;
  }
  // As libwebsockets does: each message goes out at once.
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
    error = "cannot connect to " + url + ": " + std::strerror(errno);
    close(fd);
    return nullptr;
  }
  // One key for every connection: the server only answers it, and nothing here checks the answer.
  const std::string request = "GET " + a.path + " HTTP/1.1\r\nHost: " + a.host + ":" + std::to_string(a.port) +
                              "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Key: cGFydm9uYS1uZXRib3QhIQ==\r\nSec-WebSocket-Version: 13\r\n"
                              "Sec-WebSocket-Protocol: parvona\r\n\r\n";
  auto link = std::make_unique<PlainLink>(epoll_, fd, request, seed_());
  epoll_event e{};
  e.events = EPOLLIN | EPOLLOUT;
  e.data.ptr = link.get();
  if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e) != 0) {
    error = std::string("cannot watch a socket: ") + std::strerror(errno);
    return nullptr;  // the link closes its socket
  }
  links_.push_back(std::move(link));
  // The caller does not own this link, which is not Open yet; messages sent to it meanwhile wait
  // in early_.
  return links_.back().get();
}

void PlainLinks::Serve(int64_t timeoutUs) {
  epoll_event events[256];
  // 1500000 microseconds become 1 s and 500000000 ns.
  timespec timeout{static_cast<time_t>(timeoutUs / 1000000), static_cast<long>(timeoutUs % 1000000) * 1000};
  int n = epoll_pwait2(epoll_, events, 256, &timeout, nullptr);
  // A failed or interrupted wait gives -1 and serves nothing. A link closed earlier in the batch
  // may still have an event here, which PlainLink::Serve drops because fd_ is negative.
  for (int i = 0; i < n; ++i) static_cast<PlainLink*>(events[i].data.ptr)->Serve(events[i].events);
}

// One wait serves at most 256 events and may end early, so the time left is worked out anew each
// round.
void PlainLinks::RunUntil(int64_t deadlineUs, int64_t) {
  // epoll_pwait2 waits to the microsecond: no slack is needed.
  for (int64_t now = SteadyMicros(); now < deadlineUs; now = SteadyMicros()) Serve(deadlineUs - now);
}

}  // namespace

std::unique_ptr<BotLinks> MakePlainLinks() { return std::make_unique<PlainLinks>(); }
