// The online programs as the network tests run them: parvona-server on a free 127.0.0.1 port,
// delay proxies, the headless clients, and what they printed.
#pragma once
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

// A running parvona-server; its log goes to a file the test reads. One still running when the
// test lets it go (a failed assertion) is stopped, so no server outlives its test.
struct ServerProcess {
  ServerProcess() = default;
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  ~ServerProcess();
  pid_t pid = -1;
  int port = 0;
  std::string log;
  // Starts on the first free port of a range of this test process's own; false when none worked.
  bool Start(const std::string& dir, const std::vector<std::string>& extra = {});
  // SIGINT (every room ends at once; SIGTERM would let playing rooms finish their match) and
  // the exit status (0 when it shut down cleanly).
  int Stop();
  bool Alive() const;
  std::string Log() const;
  std::string Url() const { return "ws://127.0.0.1:" + std::to_string(port) + "/"; }
};

// A parvona-netproxy in front of `toPort`, holding each chunk delayMs + up to jitterMs.
struct ProxyProcess {
  ProxyProcess() = default;
  ProxyProcess(const ProxyProcess&) = delete;
  ProxyProcess& operator=(const ProxyProcess&) = delete;
  ~ProxyProcess() { Stop(); }
  pid_t pid = -1;
  int port = 0;
  bool Start(int toPort, int delayMs, int jitterMs, int seed);
  // Cuts the link or heals it again: SIGUSR1 toggles refusing (every connection closed),
  // SIGUSR2 toggles silence (every byte lost).
  bool Toggle(int signal) const;
  void Stop();
  std::string Url() const { return "ws://127.0.0.1:" + std::to_string(port) + "/"; }
};

// One `client key=value ...` line of parvona-netbot.
using BotLine = std::map<std::string, std::string>;
std::vector<BotLine> BotLines(const std::string& output);

// Runs a program to its end; one still running after timeoutMs is stopped (SIGTERM).
struct RunResult;
RunResult RunWithin(const std::vector<std::string>& argv, int timeoutMs);

// A program the test watches while it runs; the destructor stops it if it is still there.
struct BackgroundRun {
  pid_t pid = -1;
  std::string outputPath;
  bool Start(const std::vector<std::string>& argv, const std::string& output);
  // Waits up to timeoutMs for it to end; one still running then is stopped (status -1).
  RunResult Finish(int timeoutMs);
  ~BackgroundRun();
};

// A new empty folder under the temporary folder, removed by the destructor.
struct TempDir {
  std::string path;
  explicit TempDir(const std::string& name);
  ~TempDir();
};

// A port no other test process is likely to pick (different for each call).
int NextPort();
