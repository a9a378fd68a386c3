// A private Xvfb server for one test, with this process's connection to it.
#pragma once
#include <X11/Xlib.h>
#include <sys/types.h>

#include <string>

class XServer {
 public:
  XServer() = default;
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // Starts Xvfb on a free display number with one screen of `screen` (WxHxDEPTH) and
  // connects; on failure says why.
  bool Start(const std::string& logPath, std::string* error, const std::string& screen = "1024x768x24");
  const std::string& name() const { return name_; }  // ":N"
  Display* display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
  Display* display_ = nullptr;
};
