// A small HTTP server on 127.0.0.1 for the replay fetching tests: each request is answered by a
// rule of the test's, on a thread of its own, one connection at a time.
#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct HttpAnswer {
  int status = 200;  // 0: no answer at all, the connection held open until the stub stops
  std::string body;
  bool announceLength = true;  // false: no Content-Length, the body ends with the connection
  size_t contentLength = 0;    // announced instead of the body's size when not 0
  size_t streamBytes = 0;      // written after the body while the client reads
};

class HttpStub {
 public:
  explicit HttpStub(std::function<HttpAnswer(const std::string& path)> answer);
  ~HttpStub();
  HttpStub(const HttpStub&) = delete;
  HttpStub& operator=(const HttpStub&) = delete;

  int Port() const { return port_; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<std::string> Paths() const;  // every request's path, in order
  size_t BodyBytesSent() const { return sent_; }

 private:
  void Serve();
  void Answer(int fd);

  std::function<HttpAnswer(const std::string&)> answer_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<size_t> sent_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> paths_;
  std::thread thread_;
};

// A port on 127.0.0.1 that nothing listens on (one just given up).
int ClosedPort();
