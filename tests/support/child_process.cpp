// Child processes for tests and benchmarks: run a program, read what it prints, reap it.
#include "support/child_process.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <thread>

StartedProgram StartProgram(const std::vector<std::string>& argv, const std::string& dir,
                            const std::vector<std::string>& env) {
  StartedProgram program;
  int fds[2];
  if (pipe(fds) != 0) return program;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    if (chdir(dir.c_str()) != 0) _exit(126);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(fds[1]);
  program.pid = pid;
  program.output = fds[0];
  return program;
}

RunResult FinishProgram(const StartedProgram& program) {
  RunResult result;
  if (program.pid < 0) return result;
  char buffer[4096];
  ssize_t got;
  while ((got = read(program.output, buffer, sizeof buffer)) > 0)
    result.output.append(buffer, static_cast<size_t>(got));
  close(program.output);
  int status = 0;
  rusage usage{};
  wait4(program.pid, &status, 0, &usage);
  result.peakRssKib = usage.ru_maxrss;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

RunResult RunProgram(const std::vector<std::string>& argv, const std::string& dir, const std::vector<std::string>& env,
                     int killAfterMs) {
  const StartedProgram program = StartProgram(argv, dir, env);
  if (program.pid >= 0 && killAfterMs >= 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs));
    kill(program.pid, SIGTERM);
  }
  return FinishProgram(program);
}

RunResult RunUntilSecondThread(const std::vector<std::string>& argv, const std::string& dir,
                               const std::vector<std::string>& env, int settleMs) {
  const StartedProgram program = StartProgram(argv, dir, env);
  if (program.pid < 0) return FinishProgram(program);
  const std::string tasks = "/proc/" + std::to_string(program.pid) + "/task";
  for (int waited = 0; waited < 30000; waited += 10) {
    siginfo_t info{};
    // WNOWAIT leaves a program that exited to FinishProgram.
    if (waitid(P_PID, static_cast<id_t>(program.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0)
      return FinishProgram(program);
    std::error_code ignored;
    namespace fs = std::filesystem;
    if (std::distance(fs::directory_iterator(tasks, ignored), fs::directory_iterator()) >= 2) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
  kill(program.pid, SIGTERM);
  return FinishProgram(program);
}
