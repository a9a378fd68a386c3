// Child processes for tests and benchmarks: run a program, read what it prints, reap it.
#pragma once
#include <string>
#include <vector>

// Runs a program with arguments in a working directory and environment additions;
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
