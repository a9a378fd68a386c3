// Starting and stopping the online programs for the network tests.
#include "net_processes.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "support/child_process.h"

// Runs the server, the proxy and other programs as child processes and reads back what they print.
// Server and proxy try up to ten ports from NextPort, since one may be taken; process 1000, for
// example, counts from 37000 and starts over after 50 calls. Output goes to files, which are read
// for a sign of readiness or for results. Stopping or finishing sets pid back to -1, so a
// destructor that runs afterwards leaves the process alone.
int NextPort() {
  static int next = 0;
  // ctest runs test programs side by side: each process takes its own stretch of ports.
  return 20000 + static_cast<int>((getpid() * 37) % 20000) + (next++ % 50);
}

bool ServerProcess::Start(const std::string& dir, const std::vector<std::string>& extra) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    port = NextPort();
    // The port in the name gives each attempt its own log, so a line from an earlier one is not
    // taken for this server's.
    log = dir + "/server-" + std::to_string(port) + ".log";
    std::vector<std::string> argv{PARVONA_SERVER_BINARY, "--port", std::to_string(port)};
    argv.insert(argv.end(), extra.begin(), extra.end());
    pid = StartProcess(argv, dir, EnvironmentWith({}, {}), log);
    // Up to 250 polls; the 20 ms wait for an exit also paces the loop.
    for (int waited = 0; waited < 5000; waited += 20) {
      if (Log().find("listening on") != std::string::npos) return true;
      int status = 0;
      if (WaitForExit(pid, 20, &status)) break;  // the port was taken: try the next
    }
  }
  pid = -1;
  return false;
}

int ServerProcess::Stop() {
  if (pid < 0) return -1;
  // SIGINT ends every room at once; SIGTERM would let playing rooms finish their match.
  kill(pid, SIGINT);
  int status = -1;
  if (!WaitForExit(pid, 5000, &status)) {
    StopProcess(pid);
    // A server that had to be forced reports -1, whatever its exit status, so it cannot pass for a
    // clean 0.
    status = -1;
  }
  pid = -1;
  return status;
}

ServerProcess::~ServerProcess() {
  if (pid > 0) Stop();
}

// Signal 0 delivers nothing and only asks whether the process exists. The test on pid matters,
// because kill with -1 addresses every process the caller may signal.
bool ServerProcess::Alive() const { return pid > 0 && kill(pid, 0) == 0; }

std::string ServerProcess::Log() const { return ReadFile(log); }

bool ProxyProcess::Start(int toPort, int delayMs, int jitterMs, int seed) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    port = NextPort();
    pid = StartProcess({PARVONA_PROXY_BINARY, "--listen", std::to_string(port), "--to", std::to_string(toPort),
                        "--delay", std::to_string(delayMs), "--jitter", std::to_string(jitterMs), "--seed",
                        std::to_string(seed), "--seconds", "900"},
                       ".", EnvironmentWith({}, {}), "");
    // The proxy's output is not read, so still running after 100 ms counts as listening; an
    // earlier exit moves on to the next port.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int status = 0;
    if (!WaitForExit(pid, 0, &status)) return true;
  }
  pid = -1;
  return false;
}

bool ProxyProcess::Toggle(int signal) const { return pid > 0 && kill(pid, signal) == 0; }

void ProxyProcess::Stop() {
  if (pid > 0) StopProcess(pid);
  pid = -1;
}

RunResult RunWithin(const std::vector<std::string>& argv, int timeoutMs) {
  // Its output goes to a file, so a program that prints a lot never waits on a full pipe.
  static int runs = 0;
  // The pid keeps test programs running side by side apart, the counter keeps this one's own runs
  // apart.
  std::string output = (std::filesystem::temp_directory_path() /
                        ("parvona-run-" + std::to_string(getpid()) + "-" + std::to_string(runs++) + ".txt"))
                           .string();
  RunResult result;
  pid_t pid = StartProcess(argv, ".", EnvironmentWith({}, {}), output);
  if (pid >= 0 && !WaitForExit(pid, timeoutMs, &result.status)) {
    StopProcess(pid);
    result.status = -1;
  }
  result.output = ReadFile(output);
  std::filesystem::remove(output);
  return result;
}

bool BackgroundRun::Start(const std::vector<std::string>& argv, const std::string& output) {
  outputPath = output;
  pid = StartProcess(argv, ".", EnvironmentWith({}, {}), output);
  return pid > 0;
}

RunResult BackgroundRun::Finish(int timeoutMs) {
  RunResult result;
  if (pid > 0 && !WaitForExit(pid, timeoutMs, &result.status)) {
    StopProcess(pid);
    result.status = -1;
  }
  pid = -1;
  result.output = ReadFile(outputPath);
  return result;
}

BackgroundRun::~BackgroundRun() {
  if (pid > 0) StopProcess(pid);
}

std::vector<BotLine> BotLines(const std::string& output) {
  std::vector<BotLine> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    // With position 0, rfind matches only at the start of the line; the prefix is the 7 characters
    // cut off below.
    if (line.rfind("client ", 0) != 0) continue;
    BotLine fields;
    std::istringstream words(line.substr(7));
    for (std::string word; words >> word;) {
      size_t eq = word.find('=');
      if (eq == std::string::npos) continue;
      std::string value = word.substr(eq + 1);
      if (!value.empty() && value[0] == '"') {
        // A quoted value runs to its closing quote.
        while (value.size() < 2 || value.back() != '"') {
          std::string more;
          if (!(words >> more)) break;
          value += " " + more;
        }
        value = value.substr(1, value.size() - 2);
      }
      // A key that appears twice keeps its last value.
      fields[word.substr(0, eq)] = value;
    }
    lines.push_back(fields);
  }
  return lines;
}

TempDir::TempDir(const std::string& name) {
  path = (std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))).string();
  // A folder left by an earlier process with the same pid would not be empty. A second TempDir of
  // the same name in this process clears the first one's files too.
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload reports a failed removal without throwing, which would end the program
  // from a destructor.
  std::filesystem::remove_all(path, ec);
}
