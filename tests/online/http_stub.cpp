// A small HTTP server on 127.0.0.1 for the replay fetching tests.
#include "http_stub.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

// The longest a poll waits before its loop looks at stop_ again, so it bounds how long those loops
// delay the destructor's join.
constexpr int PollMs = 20;

// Returns a listening socket that the caller must close, or -1, in which case port is left
// untouched.
int Listen(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;  // the kernel's choice: no other test can hold it
  socklen_t size = sizeof address;
  // getsockname has to follow bind: only then does the address hold the port the kernel picked.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 404:
      return "Not Found";
    default:
      return "Error";
  }
}

}  // namespace

// If listening fails no thread starts and Port() stays 0.
HttpStub::HttpStub(std::function<HttpAnswer(const std::string&)> answer) : answer_(std::move(answer)) {
  listener_ = Listen(port_);
  if (listener_ >= 0) thread_ = std::thread([this] { Serve(); });
}

// The thread polls listener_ until it is joined, so the socket is closed only after that.
HttpStub::~HttpStub() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) close(listener_);
}

std::vector<std::string> HttpStub::Paths() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return paths_;
}

// Answers on this one thread: a connection that is held open or streaming keeps later ones waiting
// in the listen queue.
void HttpStub::Serve() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    // A timeout and an error both lead back to the check of stop_.
    if (poll(&p, 1, PollMs) <= 0) continue;
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    Answer(fd);
    // Answer returns from many places and never closes fd. Closing it here also marks the end of a
    // body sent without a length.
    close(fd);
  }
}

void HttpStub::Answer(int fd) {
  std::string request;
  char buffer[4096];
  // Reads up to the blank line that ends the headers, giving up at 64 KiB; a request body is not
  // waited for.
  while (!stop_ && request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, PollMs) <= 0) continue;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    request.append(buffer, static_cast<size_t>(n));
  }
  // "GET /path HTTP/1.1"
  const size_t from = request.find(' ') + 1, to = request.find(' ', from);
  // With no space at all, npos + 1 wraps to 0, hence the test for from == 0. "GET /a HTTP/1.1"
  // gives from 4 and to 6, so "/a".
  const std::string path = from == 0 || to == std::string::npos ? "" : request.substr(from, to - from);
  {
    // The lock is released before answer_ runs, so a rule may call Paths() itself and finds its
    // own request there.
    std::lock_guard<std::mutex> lock(mutex_);
    paths_.push_back(path);
  }
  const HttpAnswer a = answer_(path);
  if (a.status == 0) {
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, PollMs) > 0 && recv(fd, buffer, sizeof buffer, 0) <= 0) return;  // the client gave up
    }
    return;
  }
  std::string head = "HTTP/1.1 " + std::to_string(a.status) + " " + Reason(a.status) +
                     "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
  // A body of 10 bytes with contentLength 100 announces 100, which looks to the client like a
  // transfer cut short. Streamed bytes are not added to the length.
  if (a.announceLength)
    head += "Content-Length: " + std::to_string(a.contentLength ? a.contentLength : a.body.size()) + "\r\n";
  head += "\r\n";
  const std::string start = head + a.body;
  // MSG_NOSIGNAL makes a client that has hung up an error here instead of a SIGPIPE that would end
  // the test program.
  if (send(fd, start.data(), start.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(start.size())) return;
  sent_ += a.body.size();
  const std::vector<char> chunk(65536, 'x');
  size_t left = a.streamBytes;
  while (!stop_ && left > 0) {
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, PollMs) <= 0) continue;
    if (p.revents & (POLLERR | POLLHUP)) return;
    // MSG_DONTWAIT keeps a client that stops reading from blocking this thread: the loop goes back
    // to poll and still sees stop_. For 100000 bytes, the first send offers 65536 and later ones
    // what is left.
    const ssize_t n = send(fd, chunk.data(), std::min(left, chunk.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return;
    if (n > 0) {
      sent_ += static_cast<size_t>(n);
      left -= static_cast<size_t>(n);
    }
  }
}

// Returns 0 if no port could be had.
int ClosedPort() {
  int port = 0;
  const int fd = Listen(port);
  if (fd >= 0) close(fd);
  return port;
}
