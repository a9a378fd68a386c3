// parvona-netproxy: a TCP relay on 127.0.0.1 that holds every chunk for a seeded delay plus
// jitter in each direction, keeping the order, so tests can give a link the round trip of a
// real network (this kernel has no netem). Signals cut the link on command: SIGUSR1 refuses
// (every connection closed at once, new ones closed as soon as they come), SIGUSR2 silences
// (connections stay, every byte is lost), each until the same signal comes again.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

const char* const Usage =
    "usage: parvona-netproxy --listen PORT --to PORT [--delay MS] [--jitter MS] [--seed N] [--seconds N]\n"
    "  relays 127.0.0.1:PORT to 127.0.0.1:TO, holding every chunk DELAY ms plus up to JITTER ms\n"
    "  (seeded) in each direction, order kept; stops after SECONDS (default 3600)\n"
    "  SIGUSR1 toggles refusing: every relayed connection is closed at once, both sides, and\n"
    "  each new one is closed as soon as it is accepted, until the next SIGUSR1\n"
    "  SIGUSR2 toggles silence: every byte either way is thrown away (connections stay open and\n"
    "  new ones are accepted, but nothing gets through, closes neither), until the next SIGUSR2\n";

// Counts of the signals so far: odd means the cut is on. Only the handler writes them.
volatile sig_atomic_t refuseSignals = 0, silenceSignals = 0;
// The write end of a pipe the main loop polls, so that a signal wakes it at once.
int wakeWrite = -1;

void OnCutSignal(int signal) {
  const int saved = errno;
  if (signal == SIGUSR1) {
    refuseSignals = refuseSignals + 1;
  } else {
    silenceSignals = silenceSignals + 1;
  }
  const char byte = 0;
  ssize_t written = write(wakeWrite, &byte, 1);
  (void)written;  // a full pipe wakes the loop all the same
  errno = saved;
}

int64_t NowUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

struct Chunk {
  int64_t dueUs;
  std::vector<char> bytes;
  size_t sent = 0;
};

// One direction of one connection.
struct Pipe {
  int from = -1, to = -1;
  std::deque<Chunk> held;
  int64_t lastDueUs = 0;
  bool readerClosed = false;
  bool writerGone = false;  // the receiving end went away: what it would get is dropped
  bool Done() const { return writerGone || (readerClosed && held.empty()); }
};

struct Pair {
  Pipe up, down;  // client to server, server to client
  bool dead = false;
};

bool ParseNumber(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return *text && *end == '\0' && value >= low && value <= high;
}

int Listen(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 64) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int ConnectTo(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void Quick(int fd) {
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

int main(int argc, char** argv) {
  long listenPort = 0, toPort = 0, delayMs = 0, jitterMs = 0, seed = 1, seconds = 3600;
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    long* target = name == "--listen"    ? &listenPort
                   : name == "--to"      ? &toPort
                   : name == "--delay"   ? &delayMs
                   : name == "--jitter"  ? &jitterMs
                   : name == "--seed"    ? &seed
                   : name == "--seconds" ? &seconds
                                         : nullptr;
    long high = name == "--listen" || name == "--to" ? 65535 : name == "--seed" ? 1L << 30 : 100000;
    if (!target || i + 1 >= argc ||
        !ParseNumber(argv[i + 1], name == "--listen" || name == "--to" ? 1 : 0, high, *target)) {
      std::fprintf(stderr, "parvona-netproxy: bad option %s\n%s", name.c_str(), Usage);
      return 2;
    }
    ++i;
  }
  if (listenPort == 0 || toPort == 0) {
    std::fputs(Usage, stderr);
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  int wake[2];
  if (pipe(wake) != 0) {
    std::perror("parvona-netproxy: pipe");
    return 1;
  }
  for (int fd : wake) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  wakeWrite = wake[1];
  struct sigaction cut {};
  cut.sa_handler = OnCutSignal;
  cut.sa_flags = SA_RESTART;
  sigemptyset(&cut.sa_mask);
  sigaction(SIGUSR1, &cut, nullptr);
  sigaction(SIGUSR2, &cut, nullptr);
  int server = Listen(static_cast<int>(listenPort));
  if (server < 0) {
    std::fprintf(stderr, "parvona-netproxy: cannot listen on 127.0.0.1:%ld\n", listenPort);
    return 1;
  }
  std::mt19937_64 random(static_cast<uint64_t>(seed));
  std::vector<std::unique_ptr<Pair>> pairs;
  const int64_t endUs = NowUs() + seconds * 1000000;
  auto hold = [&](Pipe& p, std::vector<char> bytes) {
    int64_t jitter = jitterMs > 0 ? static_cast<int64_t>(random() % static_cast<uint64_t>(jitterMs * 1000 + 1)) : 0;
    p.lastDueUs = std::max(p.lastDueUs, NowUs() + delayMs * 1000 + jitter);
    p.held.push_back(Chunk{p.lastDueUs, std::move(bytes)});
  };
  bool refusing = false, silent = false;
  auto closePair = [](Pair& pair) {
    close(pair.up.from);
    close(pair.up.to);
    pair.dead = true;
  };
  while (NowUs() < endUs) {
    const bool refuseNow = refuseSignals % 2 == 1, silentNow = silenceSignals % 2 == 1;
    if (refuseNow != refusing) {
      refusing = refuseNow;
      std::fprintf(stderr, "parvona-netproxy: %s\n", refusing ? "refusing connections" : "accepting connections again");
      if (refusing) {
        for (auto& pair : pairs) closePair(*pair);
        pairs.clear();
      }
    }
    if (silentNow != silent) {
      silent = silentNow;
      std::fprintf(stderr, "parvona-netproxy: %s\n", silent ? "silent" : "relaying again");
      // What was on its way is lost with the rest.
      for (auto& pair : pairs) {
        pair->up.held.clear();
        pair->down.held.clear();
      }
    }
    std::vector<pollfd> fds{{server, POLLIN, 0}, {wake[0], POLLIN, 0}};
    int64_t nextDue = NowUs() + 100000;
    for (auto& pair : pairs) {
      for (Pipe* p : {&pair->up, &pair->down}) {
        short events = p->readerClosed ? 0 : POLLIN;
        if (!p->held.empty()) nextDue = std::min(nextDue, p->held.front().dueUs);
        fds.push_back({p->from, events, 0});
      }
    }
    int waitMs = static_cast<int>(std::max<int64_t>(0, (nextDue - NowUs() + 999) / 1000));
    poll(fds.data(), fds.size(), std::min(waitMs, 100));
    if (fds[1].revents & POLLIN) {
      char drained[64];
      while (read(wake[0], drained, sizeof drained) > 0) {
      }
    }
    if (fds[0].revents & POLLIN) {
      int client = accept(server, nullptr, nullptr);
      if (client >= 0 && refusing) {
        close(client);
      } else if (client >= 0) {
        int upstream = ConnectTo(static_cast<int>(toPort));
        if (upstream < 0) {
          close(client);
        } else {
          Quick(client);
          Quick(upstream);
          auto pair = std::make_unique<Pair>();
          pair->up.from = pair->down.to = client;
          pair->up.to = pair->down.from = upstream;
          pairs.push_back(std::move(pair));
        }
      }
    }
    size_t k = 2;
    for (auto& pair : pairs) {
      for (Pipe* p : {&pair->up, &pair->down}) {
        if (k < fds.size() && (fds[k].revents & (POLLIN | POLLHUP | POLLERR)) && !p->readerClosed) {
          char buffer[16384];
          ssize_t n = read(p->from, buffer, sizeof buffer);
          if (n > 0) {
            if (!p->writerGone && !silent) hold(*p, std::vector<char>(buffer, buffer + n));
          } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            p->readerClosed = true;
          }
        }
        ++k;
        // Writes what is due; a full socket keeps the rest for the next round.
        while (!p->writerGone && !p->held.empty() && p->held.front().dueUs <= NowUs()) {
          Chunk& c = p->held.front();
          ssize_t n = write(p->to, c.bytes.data() + c.sent, c.bytes.size() - c.sent);
          if (n < 0) {
            if (errno != EAGAIN && errno != EINTR) {
              p->writerGone = true;
              p->held.clear();
            }
            break;
          }
          c.sent += static_cast<size_t>(n);
          if (c.sent < c.bytes.size()) break;
          p->held.pop_front();
        }
        // A side that closed closes the other once what it sent has gone through; a silent
        // link passes on no close either, until it speaks again.
        if (p->readerClosed && p->held.empty() && !p->writerGone && !silent) shutdown(p->to, SHUT_WR);
      }
      if (pair->up.Done() && pair->down.Done()) closePair(*pair);
    }
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [](const auto& p) { return p->dead; }), pairs.end());
  }
  return 0;
}
