// parvona-runtime-check: the handheld runtime's system calls and conversions, case by case,
// in a scratch folder; prints each case and fails on the first wrong answer.
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel_thread.h"

namespace {

int failures = 0;

// A wrong answer is printed and counted but does not stop the run, so later cases still report;
// main turns the count into the exit status.
void Expect(bool ok, const char* name, const std::string& detail = "") {
  if (ok) {
    std::printf("ok      %s\n", name);
  } else {
    std::printf("FAILED  %s%s%s\n", name, detail.empty() ? "" : ": ", detail.c_str());
    ++failures;
  }
}

std::string Errno() { return std::string("errno ") + std::to_string(errno) + " (" + std::strerror(errno) + ")"; }

// A static constructor runs before main.
struct Constructed {
  // Only the constructor stores 42, so if startup skipped constructors main would find 0 here.
  int value = 0;
  Constructed() { value = 42; }
} constructed;

// A single write call with no retry: a short write counts as a failure, just as an error does.
bool WriteAll(int fd, const char* text) {
  const size_t n = std::strlen(text);
  return write(fd, text, n) == static_cast<ssize_t>(n);
}

// Reads at most 63 bytes in one call. Errors come back as text in angle brackets, so a comparison
// with the expected contents fails and the detail shows why.
std::string ReadAll(const char* path) {
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return "<" + Errno() + ">";
  char buffer[64] = {};
  const ssize_t n = read(fd, buffer, sizeof buffer - 1);
  close(fd);
  return n < 0 ? "<" + Errno() + ">" : std::string(buffer, static_cast<size_t>(n));
}

// Seconds are widened before the multiplication: 1600000000 s is 1.6e15 us, far beyond 32 bits.
long long NowMicros() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  return static_cast<long long>(tv.tv_sec) * 1000000 + tv.tv_usec;
}

// Both are volatile so that main's polling loop rereads memory the thread changes.
volatile int threadSaw = 0;
volatile int threadFlag = 0;
// Static, so it outlives the thread, and aligned to 8 because kernel_thread_start requires that of
// the stack top.
alignas(8) char threadStack[16384];

// Stores the value before raising the flag, so main can trust threadSaw once it sees 1. It calls
// nothing from the C library, which is not thread-safe here.
int ThreadBody(void* arg) {
  threadSaw = *static_cast<int*>(arg);
  threadFlag = 1;
  return 0;
}

}  // namespace

// The cases build on each other: "file" is left holding "abcde" for the later reads, stats and
// opens, and is removed only near the end. Exits with 2 on wrong usage, 1 if a case failed, 0
// otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: parvona-runtime-check SCRATCH_FOLDER\n", stderr);
    return 2;
  }
  Expect(constructed.value == 42, "static constructor before main");
  Expect(chdir(argv[1]) == 0, "chdir into the scratch folder", Errno());

  // open's flags are converted: create, truncate, append, exclusive.
  int fd = open("file", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  Expect(fd >= 0 && WriteAll(fd, "abc") && close(fd) == 0, "O_CREAT | O_TRUNC, write", Errno());
  // A fresh descriptor starts at offset 0, so if the append flag were lost, "de" would overwrite
  // the start and leave "dec" instead of "abcde".
  fd = open("file", O_WRONLY | O_APPEND);
  Expect(fd >= 0 && WriteAll(fd, "de"), "O_APPEND", Errno());
  const int flags = fd >= 0 ? fcntl(fd, F_GETFL) : -1;
  Expect(flags >= 0 && (flags & O_ACCMODE) == O_WRONLY && (flags & O_APPEND) != 0, "F_GETFL gives O_WRONLY | O_APPEND",
         std::to_string(flags));
  Expect(fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 && (fcntl(fd, F_GETFL) & O_NONBLOCK) != 0, "F_SETFL O_NONBLOCK");
  Expect((fcntl(fd, F_GETFD) & FD_CLOEXEC) == 0, "no close-on-exec unless asked");
  close(fd);
  Expect(ReadAll("file") == "abcde", "read back what was written", ReadAll("file"));
  // Cleared first so that a value left by an earlier call cannot satisfy the check.
  errno = 0;
  Expect(open("file", O_WRONLY | O_CREAT | O_EXCL, 0600) < 0 && errno == EEXIST, "O_EXCL on an existing file: EEXIST",
         Errno());

  // O_CLOEXEC, which Linux 2.4 ignores, still closes on exec.
  fd = open("file", O_RDONLY | O_CLOEXEC);
  Expect(fd >= 0 && (fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0, "O_CLOEXEC sets FD_CLOEXEC", Errno());

  // lseek, fstat and stat read the kernel's layouts.
  Expect(lseek(fd, 0, SEEK_END) == 5, "lseek to the end");
  // Three bytes are read into four zeroed ones, which leaves the terminator the string comparison
  // needs.
  char middle[4] = {};
  Expect(lseek(fd, 2, SEEK_SET) == 2 && read(fd, middle, 3) == 3 && std::string(middle) == "cde", "lseek and read");
  struct stat st {};
  Expect(fstat(fd, &st) == 0 && st.st_size == 5 && S_ISREG(st.st_mode) && (st.st_mode & 0777) == 0600,
         "fstat: size, type and mode", std::to_string(st.st_size));
  close(fd);
  const time_t now = time(nullptr);
  Expect(stat("file", &st) == 0 && st.st_size == 5 && st.st_mtime > now - 600 && st.st_mtime <= now + 1,
         "stat: size and modification time", std::to_string(static_cast<long long>(st.st_mtime)));
  Expect(stat(".", &st) == 0 && S_ISDIR(st.st_mode), "stat of a folder");

  // Error numbers above ERANGE are converted to the C library's.
  errno = 0;
  Expect(open("missing", O_RDONLY) < 0 && errno == ENOENT, "ENOENT", Errno());
  const std::string longName(300, 'x');
  errno = 0;
  // The kernel's 36 is outside the range both numberings share; without its own case in
  // library_errno it would arrive as EIO.
  Expect(open(longName.c_str(), O_RDONLY) < 0 && errno == ENAMETOOLONG, "ENAMETOOLONG (36 in the kernel)", Errno());
  errno = 0;
  fd = open("file", O_RDONLY);
  errno = 0;
  Expect(fd >= 0 && isatty(fd) == 0 && errno == ENOTTY, "isatty on a file", Errno());
  close(fd);

  // stdio over the calls, fopen's "b" included.
  FILE* f = std::fopen("file", "rb");
  char all[8] = {};
  Expect(f && std::fread(all, 1, 5, f) == 5 && std::string(all) == "abcde", "fopen rb and fread");
  if (f) std::fclose(f);
  char formatted[64];
  // The integer needs more than 32 bits, and 0.1f widened to double shows its rounding error at
  // nine digits.
  std::snprintf(formatted, sizeof formatted, "%lld %.9g %d", 1234567890123LL, static_cast<double>(0.1f), -7);
  Expect(std::string(formatted) == "1234567890123 0.100000001 -7", "printf of long long and double", formatted);
  Expect(setenv("PARVONA_RUNTIME", "yes", 1) == 0 && std::string(getenv("PARVONA_RUNTIME")) == "yes",
         "setenv and getenv");

  // The heap over brk, and mappings over mmap2.
  const size_t big = 8u << 20;
  char* heap = static_cast<char*>(std::malloc(big));
  Expect(heap != nullptr, "an 8 MB malloc");
  if (heap) {
    // Writing every byte makes the kernel really supply the pages, not just move the break.
    std::memset(heap, 1, big);
    std::free(heap);
  }
  void* anon = mmap(nullptr, 65536, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  Expect(anon != MAP_FAILED, "an anonymous mapping", Errno());
  if (anon != MAP_FAILED) {
    static_cast<char*>(anon)[65535] = 7;
    Expect(munmap(anon, 65536) == 0, "munmap", Errno());
  }
  fd = open("pages", O_RDWR | O_CREAT | O_TRUNC, 0600);
  std::string pages(8192, 'a');
  // Marks the first byte of the second page: a mapping that ignored its offset would show 'a'.
  pages[4096] = 'b';
  Expect(fd >= 0 && write(fd, pages.data(), pages.size()) == 8192, "a two-page file", Errno());
  void* second = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 4096);
  Expect(second != MAP_FAILED && static_cast<char*>(second)[0] == 'b', "a mapping at a byte offset of one page",
         Errno());
  if (second != MAP_FAILED) munmap(second, 4096);
  errno = 0;
  // mmap2 counts in whole pages, so 100 cannot be expressed; rounding it down would silently map
  // the file's start.
  Expect(mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 100) == MAP_FAILED && errno == EINVAL,
         "an offset that is not a whole page: EINVAL", Errno());
  close(fd);

  // Time: the kernel's 32-bit values widened.
  Expect(now > 1600000000, "time", std::to_string(static_cast<long long>(now)));
  const long long before = NowMicros();
  const timespec pause{0, 20000000};
  Expect(nanosleep(&pause, nullptr) == 0, "nanosleep", Errno());
  const long long slept = NowMicros() - before;
  Expect(slept >= 20000 && slept < 2000000, "nanosleep waits 20 ms", std::to_string(slept) + " us");
  // Valid nanoseconds end at 999999999, so this is the first value refused.
  const timespec badPause{0, 1000000000};
  errno = 0;
  Expect(nanosleep(&badPause, nullptr) != 0 && errno == EINVAL, "nanosleep refuses 10^9 ns", Errno());

  // A thread in the same memory.
  int given = 17;
  const int tid = kernel_thread_start(ThreadBody, threadStack + sizeof threadStack, &given);
  Expect(tid > 0, "kernel_thread_start", Errno());
  // Waits at most about 200 x 10 ms = 2 s, so a thread that never runs becomes a failed case, not
  // a hang.
  for (int i = 0; i < 200 && threadFlag == 0; ++i) {
    const timespec tick{0, 10000000};
    nanosleep(&tick, nullptr);
  }
  Expect(threadFlag == 1 && threadSaw == 17, "the thread ran on its stack and saw its argument");

  Expect(unlink("file") == 0 && unlink("pages") == 0 && stat("file", &st) != 0, "unlink", Errno());
  errno = 0;
  // execl returns only on failure; success would replace this process.
  Expect(execl("/nonexistent/program", "program", static_cast<char*>(nullptr)) != 0 && errno == ENOENT,
         "execl of a missing program: ENOENT", Errno());

  std::printf("%s: %d failed\n", failures == 0 ? "all passed" : "FAILED", failures);
  return failures == 0 ? 0 : 1;
}
