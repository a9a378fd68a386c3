// Child processes for tests and benchmarks: start a program, read or keep what it prints, wait for it, stop it.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// The environment of this process without the named variables, plus the given NAME=VALUE entries.
// Unless the caller names XDG_CONFIG_HOME, it points at a folder of this test process's own
// (removed when the process ends), so that no program a test starts keeps its settings in the
// real home.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& drop, const std::vector<std::string>& add);

// Starts argv[0] in dir with exactly env, in a process group of its own, stdin
// from /dev/null; stdout and stderr go to outputPath (nothing when empty).
// Descriptors in keepFds stay open in the child. Returns the pid, or -1.
pid_t StartProcess(const std::vector<std::string>& argv, const std::string& dir, const std::vector<std::string>& env,
                   const std::string& outputPath, const std::vector<int>& keepFds = {});

// Waits up to timeoutMs for pid to end; on success stores its status
// (exit code, or 128 + signal) and returns true.
bool WaitForExit(pid_t pid, int timeoutMs, int* status);

// SIGTERM, then SIGKILL if it is still there after a while; reaps it.
void StopProcess(pid_t pid);

// Whole content of a file ("" when missing).
std::string ReadFile(const std::string& path);

// Runs a program with arguments in a working directory, this environment plus `env`;
// returns its exit status (or 128 + signal) and what it printed.
struct RunResult {
  int status = -1;
  std::string output;
  long peakRssKib = -1;  // the child's peak resident memory
};
RunResult RunProgram(const std::vector<std::string>& argv, const std::string& dir, const std::vector<std::string>& env,
                     int killAfterMs = -1);

// The same in two steps, for tests that watch the program while it runs.
struct StartedProgram {
  int pid = -1;
  int output = -1;  // read end of its stdout and stderr
};
StartedProgram StartProgram(const std::vector<std::string>& argv, const std::string& dir,
                            const std::vector<std::string>& env);
// Reads everything it prints until it exits, then reaps it.
RunResult FinishProgram(const StartedProgram& program);

// Runs a program until it has exited by itself, or has started a second thread
// (the game does when start-up opens audio, after SDL has set SIGTERM to mean
// quit); then lets it run settleMs more and sends it SIGTERM.
RunResult RunUntilSecondThread(const std::vector<std::string>& argv, const std::string& dir,
                               const std::vector<std::string>& env, int settleMs);
