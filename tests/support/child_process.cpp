// Child processes for tests and benchmarks: start a program, read or keep what it prints, wait for it, stop it.
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

// Forks and runs other programs for a test, with the environment, directory and output the caller
// picks. Both ways in meet in Spawn: StartProcess sends the output to a file and leaves the caller
// to wait for the pid or stop it, while StartProgram connects a pipe that FinishProgram drains
// before it reaps the child. RunProgram and RunUntilSecondThread join those two, with a SIGTERM in
// between where one is wanted. A child can be reaped only once, so one waiting call gets its
// status.
extern char** environ;

namespace {

// The private home of the programs this process starts (their settings under config/, their
// replays under data/): made when first asked for, removed at the end.
class ChildHome {
 public:
  // Runs while static objects are destroyed at exit, so errors go into a code instead of being
  // thrown out of a destructor.
  ~ChildHome() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() {
    if (path_.empty()) {
      std::string pattern = (std::filesystem::temp_directory_path() / "parvona-home-XXXXXX").string();
      // mkdtemp writes the final name over the X's, hence the writable string; on failure path_
      // stays empty and the next call tries again.
      if (mkdtemp(pattern.data())) path_ = pattern;
    }
    return path_;
  }

 private:
  std::string path_;
};

ChildHome childHome;

}  // namespace

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& drop, const std::vector<std::string>& add) {
  // Unless a test names its own, no child writes settings or replays into the real home.
  std::vector<std::string> extra = add;
  // A variable counts as named when it is in either list. With add = {"XDG_DATA_HOME=/x"} only
  // XDG_CONFIG_HOME gets an entry here; a variable in drop gets none and is simply unset in the
  // child.
  for (const char* home : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
    bool named = false;
    for (const std::string& d : drop) named = named || d == home;
    for (const std::string& a : add) named = named || a.substr(0, a.find('=')) == home;
    const std::string sub = std::string(home) == "XDG_CONFIG_HOME" ? "/config" : "/data";
    if (!named && !childHome.Path().empty()) extra.push_back(std::string(home) + "=" + childHome.Path() + sub);
  }
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool dropped = false;
    for (const std::string& d : drop) dropped = dropped || d == name;
    for (const std::string& a : extra) dropped = dropped || a.substr(0, a.find('=')) == name;
    if (!dropped) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

namespace {

// Forks and runs argv[0]; its stdout and stderr go to outFd (closed in the
// child when it is not also kept), the descriptors in keepFds stay open.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& dir, const std::vector<std::string>& env,
            int outFd, const std::vector<int>& keepFds) {
  // Both pointer arrays are built before fork, because allocating in the child could hang on a
  // heap lock that another thread held. They point into argv and env, which must stay alive until
  // execve.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // Child: only async-signal-safe calls from here on.
  const int in = open("/dev/null", O_RDONLY);
  if (outFd < 0 || in < 0) _exit(126);
  // Copies made by dup2 are not close-on-exec, so 0, 1 and 2 survive execve although outFd was
  // opened with O_CLOEXEC.
  dup2(in, 0);
  dup2(outFd, 1);
  dup2(outFd, 2);
  for (int fd = 3; fd < 1024; ++fd) {
    bool keep = false;
    for (int k : keepFds) keep = keep || k == fd;
    if (!keep) close(fd);
  }
  if (chdir(dir.c_str()) != 0) _exit(126);
  // A new process group, so that stopping it reaches whatever it starts.
  setpgid(0, 0);
  execve(args[0], args.data(), envp.data());
  _exit(127);
}

}  // namespace

pid_t StartProcess(const std::vector<std::string>& argv, const std::string& dir, const std::vector<std::string>& env,
                   const std::string& outputPath, const std::vector<int>& keepFds) {
  const int out =
      open(outputPath.empty() ? "/dev/null" : outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return -1;
  const pid_t pid = Spawn(argv, dir, env, out, keepFds);
  close(out);
  return pid;
}

bool WaitForExit(pid_t pid, int timeoutMs, int* status) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int raw = 0;
    // WNOHANG gives 0 while the child runs, its pid once it is reaped, and -1 when there is no
    // such child, as after an earlier call reaped it. The clock is read afterwards, so a timeout
    // of 0 still makes one check.
    const pid_t done = waitpid(pid, &raw, WNOHANG);
    if (done == pid) {
      *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      return true;
    }
    if (done < 0 || std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

void StopProcess(pid_t pid) {
  // kill would take 0 as this process's own group and -1 as every process it may signal.
  if (pid <= 0) return;
  int status = 0;
  // A child that has already ended is reaped here and gets no signal.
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

StartedProgram StartProgram(const std::vector<std::string>& argv, const std::string& dir,
                            const std::vector<std::string>& env) {
  StartedProgram program;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return program;
  const pid_t pid = Spawn(argv, dir, EnvironmentWith({}, env), fds[1], {});
  // While the parent held this write end, FinishProgram's read would never reach end of file.
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return program;
  }
  program.pid = pid;
  program.output = fds[0];
  return program;
}

RunResult FinishProgram(const StartedProgram& program) {
  RunResult result;
  if (program.pid < 0) return result;
  char buffer[4096];
  ssize_t got;
  // Drained before the wait, since a child blocked on a full pipe would never exit.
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
    // If the program ends during this sleep, it stays a zombie and keeps its pid, so the signal
    // cannot reach a stranger.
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
  // At most 3000 rounds of 10 ms, about 30 s; after that the program is stopped as if the thread
  // had appeared.
  for (int waited = 0; waited < 30000; waited += 10) {
    siginfo_t info{};
    // WNOWAIT leaves a program that exited to FinishProgram.
    if (waitid(P_PID, static_cast<id_t>(program.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0)
      return FinishProgram(program);
    std::error_code ignored;
    namespace fs = std::filesystem;
    // /proc has one directory per thread; if it cannot be opened, the iterator equals the end and
    // the count is 0.
    if (std::distance(fs::directory_iterator(tasks, ignored), fs::directory_iterator()) >= 2) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
  kill(program.pid, SIGTERM);
  return FinishProgram(program);
}
