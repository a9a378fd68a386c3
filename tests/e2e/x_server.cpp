// A private Xvfb server for one test, with this process's connection to it.
#include "x_server.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/child_process.h"

namespace {

// Tests run in parallel on a loaded machine: be patient with the server.
constexpr int StartTimeoutMs = 30000;

}  // namespace

bool XServer::Start(const std::string& logPath, std::string* error, const std::string& screen) {
  int fds[2];
  if (pipe(fds) != 0) {
    *error = "no pipe for Xvfb's display number";
    return false;
  }
  // -displayfd lets the server pick a display number nobody holds, which
  // avoids races between tests started at the same time.
  pid_ = StartProcess(
      {XVFB_PROGRAM, "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, "/",
      EnvironmentWith({}, {}), logPath, {fds[1]});
  close(fds[1]);
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(StartTimeoutMs);
  while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p = {fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char c[16];
    const ssize_t got = read(fds[0], c, sizeof c);
    if (got <= 0) break;
    number.append(c, static_cast<size_t>(got));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    *error = "Xvfb did not report a display number within " + std::to_string(StartTimeoutMs) +
             " ms (its log: " + logPath + ")";
    return false;
  }
  name_ = ":" + number.substr(0, number.find('\n'));
  while (!display_ && std::chrono::steady_clock::now() < deadline) {
    display_ = XOpenDisplay(name_.c_str());
    if (!display_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!display_) {
    *error = "could not connect to Xvfb on " + name_;
    return false;
  }
  // A key held by the tests must read as held, not as a stream of presses.
  XAutoRepeatOff(display_);
  XSync(display_, False);
  return true;
}

XServer::~XServer() {
  if (display_) XCloseDisplay(display_);
  StopProcess(pid_);
}
