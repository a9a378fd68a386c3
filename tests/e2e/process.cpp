// Child processes of the end-to-end tests: start with a chosen environment, wait with a time-out, stop.
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

// Runs child processes through fork and execve and collects their exit status by polling.
// EnvironmentWith builds the list that StartProcess hands to the child, and WaitForExit reaps the
// child whose pid StartProcess returned. StopProcess builds on WaitForExit, so a pid must not be
// used again once either has reaped it.
extern char** environ;

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& drop, const std::vector<std::string>& add) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool dropped = false;
    for (const std::string& d : drop) dropped = dropped || d == name;
    // An added entry displaces the inherited one of the same name: adding DISPLAY=:7 removes
    // DISPLAY=:0, so the name does not appear twice.
    for (const std::string& a : add) dropped = dropped || a.substr(0, a.find('=')) == name;
    if (!dropped) env.push_back(entry);
  }
  env.insert(env.end(), add.begin(), add.end());
  return env;
}

pid_t StartProcess(const std::vector<std::string>& argv, const std::string& dir, const std::vector<std::string>& env,
                   const std::string& outputPath, const std::vector<int>& keepFds) {
  // Both pointer arrays are built before fork because allocating in the child is not
  // async-signal-safe. They point into the caller's strings, and argv must not be empty.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // Child: only async-signal-safe calls from here on.
  const int out = open(outputPath.empty() ? "/dev/null" : outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int in = open("/dev/null", O_RDONLY);
  if (out < 0 || in < 0) _exit(126);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  for (int fd = 3; fd < 1024; ++fd) {
    bool keep = false;
    for (int k : keepFds) keep = keep || k == fd;
    if (!keep) close(fd);
  }
  // Comes after the output file is opened, so a relative outputPath is resolved in the parent's
  // directory but a relative argv[0] in dir.
  if (chdir(dir.c_str()) != 0) _exit(126);
  // A new process group, so that stopping it reaches whatever it starts.
  setpgid(0, 0);
  execve(args[0], args.data(), envp.data());
  _exit(127);
}

bool WaitForExit(pid_t pid, int timeoutMs, int* status) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int raw = 0;
    const pid_t done = waitpid(pid, &raw, WNOHANG);
    if (done == pid) {
      *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      return true;
    }
    // A negative result, such as for a pid already reaped, ends the wait at once. With a timeout
    // of 0 the child is still polled at least once.
    if (done < 0 || std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

void StopProcess(pid_t pid) {
  if (pid <= 0) return;
  int status = 0;
  // Reaps a child that has already ended, so no signal is sent to it.
  if (WaitForExit(pid, 0, &status)) return;
  kill(pid, SIGTERM);
  if (WaitForExit(pid, 5000, &status)) return;
  kill(pid, SIGKILL);
  WaitForExit(pid, 5000, &status);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}
