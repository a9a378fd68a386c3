// Child processes of the end-to-end tests: start with a chosen environment, wait with a time-out, stop.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// The environment of this process without the named variables, plus the given NAME=VALUE entries.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& drop, const std::vector<std::string>& add);

// Starts argv[0] in dir with exactly env; stdout and stderr go to outputPath
// (nothing when empty). Extra descriptors in keepFds stay open in the child.
// Returns the pid, or -1.
pid_t StartProcess(const std::vector<std::string>& argv, const std::string& dir, const std::vector<std::string>& env,
                   const std::string& outputPath, const std::vector<int>& keepFds = {});

// Waits up to timeoutMs for pid to end; on success stores its status
// (exit code, or 128 + signal) and returns true.
bool WaitForExit(pid_t pid, int timeoutMs, int* status);

// SIGTERM, then SIGKILL if it is still there after a while; reaps it.
void StopProcess(pid_t pid);

// Whole content of a file ("" when missing).
std::string ReadFile(const std::string& path);
