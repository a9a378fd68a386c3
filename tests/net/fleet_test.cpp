// parvona-server as one of several behind a front: /healthz, /metrics on its own address, the
// shard letter, and SIGTERM's graceful stop, with rooms of headless clients on a fast clock.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <thread>

#include "net/protocol.h"
#include "net_processes.h"
#include "raw_ws.h"
#include "support/child_process.h"

namespace {

// Starts the real server as a child process, with a bot process playing in it, and watches both
// from outside: plain HTTP for health and figures, a raw WebSocket for a refused room, signals for
// the drain, and the log and replay files for the outcome. Everything here runs on the real clock,
// so each wait polls for a condition up to a deadline. The order matters: a room must be playing
// before SIGTERM is sent, and what is asked of a draining server must be asked before its match
// ends.
struct HttpReply {
  int status = 0;  // 0: no answer
  std::string body;
};

// One GET over a fresh connection to 127.0.0.1; the answer within a few seconds, or status 0.
HttpReply Get(int port, const std::string& path) {
  HttpReply reply;
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    if (fd >= 0) close(fd);
    return reply;
  }
  const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  // MSG_NOSIGNAL turns a connection closed by the server into an error return; a SIGPIPE would end
  // the whole test program. A partial send counts as a failure too.
  if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
    close(fd);
    return reply;
  }
  std::string in;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  size_t bodyStart = std::string::npos, length = std::string::npos;
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    // Waits in slices of 100 ms so that the five-second deadline is looked at even when nothing
    // arrives. A poll error just goes round again until then.
    if (poll(&p, 1, 100) <= 0) continue;
    char chunk[4096];
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    // Zero is the server closing, which also marks the end of a body sent without a
    // Content-Length.
    if (n <= 0) break;
    in.append(chunk, static_cast<size_t>(n));
    // Searches everything received so far, not just the new chunk, since the blank line may be
    // split between two reads. Once found, the headers are not parsed again.
    if (bodyStart == std::string::npos && (bodyStart = in.find("\r\n\r\n")) != std::string::npos) {
      bodyStart += 4;
      std::smatch m;
      // The length is looked for in the headers alone, so a body with similar words cannot set it.
      // The copy also has to outlive m, which points into it.
      const std::string head = in.substr(0, bodyStart);
      if (std::regex_search(head, m, std::regex("content-length: *([0-9]+)", std::regex::icase))) {
        length = std::stoul(m[1]);
      }
    }
    // With a known length the loop stops at the last byte of the body and need not wait for the
    // close: "ready\n" is done 6 bytes after the blank line.
    if (bodyStart != std::string::npos && length != std::string::npos && in.size() >= bodyStart + length) break;
  }
  close(fd);
  std::smatch m;
  if (bodyStart == std::string::npos || !std::regex_search(in, m, std::regex("^HTTP/1\\.[01] ([0-9]{3})")))
    return reply;
  reply.status = std::stoi(m[1]);
  // With no Content-Length, length is still npos and substr takes all that came after the headers.
  reply.body = in.substr(bodyStart, length);
  return reply;
}

// A port nothing listens on now: the kernel's pick for a socket closed at once.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  // The port left at zero in a{} asks the kernel to choose one, and getsockname reads back which.
  // The socket is never put to listening. A failure gives 0, which the caller checks for.
  const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0;
  close(fd);
  return ok ? ntohs(a.sin_port) : 0;
}

// Tests the condition about every 50 ms and a last time at the end. Only the sleeps count towards
// timeoutMs, so a slow condition, such as one that calls Get, makes the wait longer.
bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 50) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

// The value of a sample without labels in a /metrics answer; -1 when missing.
double Sample(const std::string& metrics, const std::string& name) {
  std::smatch m;
  // The name must start a line and be followed directly by a space, which rules out comment lines,
  // longer names and samples with labels. Group 1 is the line start, so the value is group 2.
  // Since a missing sample gives -1, a check for 0 also proves the sample is there.
  if (!std::regex_search(metrics, m, std::regex("(^|\n)" + name + " ([0-9.e+-]+)\n"))) return -1;
  return std::stod(m[2]);
}

// The End of a connection that asked for a new room.
bool EndOfCreate(int port, EndReason& reason, std::string& text) {
  RawWebSocket ws;
  if (!ws.Open(port)) return false;
  ws.SendBinary(EncodeHello());
  ws.SendBinary(EncodeCreate());
  std::vector<uint8_t> payload;
  // Other messages before the End are passed over, each with up to 3 s to come. When false is
  // returned, reason and text are left as the caller set them.
  while (ws.Receive(payload, 3000)) {
    Message m;
    if (ParseMessage(payload.data(), payload.size(), m) == ParseResult::Ok && m.kind == Kind::End) {
      reason = m.reason;
      text.assign(reinterpret_cast<const char*>(m.payload), m.payloadSize);
      return true;
    }
  }
  return false;
}

// The server's exit status once it has ended by itself within timeoutMs; -1 when it had not.
int ExitWithin(ServerProcess& server, int timeoutMs) {
  int status = -1;
  if (!WaitForExit(server.pid, timeoutMs, &status)) return -1;
  // The child has ended and its pid may be given to another process, so it is cleared before
  // anything can use it again.
  server.pid = -1;
  return status;
}

// A room of headless clients on a fast clock, playing match after match; its code once it plays.
std::string StartPlaying(ServerProcess& server, BackgroundRun& bot, const std::string& dir) {
  if (!bot.Start({PARVONA_BOT_BINARY, "--server", server.Url(), "--matches", "0", "--speed", "20", "--seconds", "120"},
                 dir + "/bot.txt")) {
    return "";
  }
  std::smatch m;
  std::string log;
  // The log is assigned inside the search because m points into the string searched; it must still
  // be there when m is read below. If the last search fails, m is empty and so is the returned
  // code.
  WaitFor([&] { return std::regex_search(log = server.Log(), m, std::regex("room (\\w{6}) joined")); }, 10000);
  return m.empty() ? "" : m[1].str();
}

TEST(Fleet, AShardServesHealthAndMetricsAndDrainsItsRoomToTheMatchsEnd) {
  TempDir dir("parvona-fleet");
  const std::string replays = dir.path + "/replays";
  const int metricsPort = FreePort();
  ASSERT_GT(metricsPort, 0);
  ServerProcess server;
  // The bot's clients run at 20 times the clock and send that much faster, so the per-second
  // message limit has to hold their rate.
  ASSERT_TRUE(server.Start(dir.path, {"--shard", "Q", "--replays", replays, "--metrics", std::to_string(metricsPort),
                                      "--max-messages-per-second", "1000"}))
      << "--metrics " << metricsPort;
  HttpReply health = Get(server.port, "/healthz");
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(health.body, "ready\n");
  EXPECT_EQ(Get(server.port, "/metrics").status, 404) << "the figures are served on their own address only";

  BackgroundRun bot;
  const std::string code = StartPlaying(server, bot, dir.path);
  ASSERT_FALSE(code.empty()) << server.Log();
  EXPECT_EQ(code[0], 'Q');
  std::string metrics;
  // A joined room has not necessarily relayed anything yet, so this waits for the first measured
  // relay. The answer that satisfied it stays in metrics, and the checks below read that same
  // snapshot.
  ASSERT_TRUE(WaitFor(
      [&] { return Sample(metrics = Get(metricsPort, "/metrics").body, "parvona_relay_latency_seconds_count") > 0; },
      5000))
      << metrics;
  EXPECT_EQ(Sample(metrics, "parvona_rooms_playing"), 1) << metrics;
  EXPECT_EQ(Sample(metrics, "parvona_rooms_waiting"), 0) << metrics;
  EXPECT_EQ(Sample(metrics, "parvona_players"), 2) << metrics;
  EXPECT_EQ(Sample(metrics, "parvona_draining"), 0) << metrics;
  EXPECT_GT(Sample(metrics, "parvona_messages_in_total"), 0) << metrics;

  ASSERT_EQ(kill(server.pid, SIGTERM), 0);
  // The signal is handled some time after kill returns. The server still answers while it drains,
  // with 503 in place of 200.
  ASSERT_TRUE(WaitFor([&] { return Get(server.port, "/healthz").status == 503; }, 3000));
  health = Get(server.port, "/healthz");
  EXPECT_EQ(health.body, "draining\n");
  EndReason reason{};
  std::string text;
  // A new room is refused while the old one is still playing, which the figures read next confirm:
  // draining 1, rooms playing 1.
  ASSERT_TRUE(EndOfCreate(server.port, reason, text));
  EXPECT_EQ(reason, EndReason::ServerShutdown);
  EXPECT_EQ(text, "the server is shutting down");
  metrics = Get(metricsPort, "/metrics").body;
  EXPECT_EQ(Sample(metrics, "parvona_draining"), 1) << metrics;
  EXPECT_EQ(Sample(metrics, "parvona_rooms_playing"), 1) << metrics;

  // A match at 20 times the clock takes about 16 s.
  EXPECT_EQ(ExitWithin(server, 60000), 0) << server.Log();
  // Read after the exit, so the closing lines are in it. It is kept in a variable because over and
  // ended point into it.
  const std::string log = server.Log();
  std::smatch over, ended;
  ASSERT_TRUE(std::regex_search(log, over, std::regex("room " + code + " match 1 over at tick (\\d+)"))) << log;
  ASSERT_TRUE(std::regex_search(
      log, ended,
      std::regex("room " + code + " ended: the server is shutting down; (\\d+) ticks, 1 matches.*, replay (\\S+)")))
      << log;
  // The match's last tick is not fixed in advance, so the tick in the room's closing line is
  // compared with the one logged when the match was over.
  EXPECT_EQ(ended[1], over[1]) << "the room ends at its match's last tick";
  const std::filesystem::path replay = ended[2].str();
  EXPECT_TRUE(std::filesystem::exists(replay)) << replay;
  EXPECT_EQ(replay.stem().string().size(), 27u) << replay;
  EXPECT_EQ(replay.stem().string()[0], 'Q') << replay;
  const RunResult clients = bot.Finish(10000);
  const auto lines = BotLines(clients.output);
  // One line for each of the two clients, both of which must have been told why the room ended.
  ASSERT_EQ(lines.size(), 2u) << clients.output;
  for (const BotLine& line : lines) EXPECT_EQ(line.at("end"), "the server is shutting down") << clients.output;
}

// The drain's end: --drain-seconds passing, or a second SIGTERM, ends the room mid-match; the
// replay is still written and the server exits cleanly.
TEST(Fleet, TheDrainsTimeOrASecondSigtermEndsARoomMidMatch) {
  // The first case shortens the drain and sends one signal; the second keeps the default drain
  // time, so it is the repeated signal that ends the room.
  const struct {
    const char* what;
    std::vector<std::string> options;
    int sigterms;
  } cases[] = {
      {"--drain-seconds 1", {"--drain-seconds", "1"}, 1},
      {"a second SIGTERM", {}, 2},
  };
  for (const auto& c : cases) {
    TempDir dir("parvona-fleet-drain");
    std::vector<std::string> options{"--replays", dir.path + "/replays", "--max-messages-per-second", "1000"};
    options.insert(options.end(), c.options.begin(), c.options.end());
    ServerProcess server;
    ASSERT_TRUE(server.Start(dir.path, options)) << c.what;
    BackgroundRun bot;
    const std::string code = StartPlaying(server, bot, dir.path);
    ASSERT_FALSE(code.empty()) << c.what << server.Log();
    for (int i = 0; i < c.sigterms; ++i) {
      ASSERT_EQ(kill(server.pid, SIGTERM), 0);
      // Equal signals that are still pending merge into one, so the first must be seen in the log
      // before the second is sent. After the second the word is already there and the wait returns
      // at once.
      ASSERT_TRUE(WaitFor([&] { return server.Log().find("draining") != std::string::npos; }, 3000)) << c.what;
    }
    // Five seconds is well under the 16 or so a match takes at this speed, so an exit in that time
    // cannot come from a match played to its end; the log check below confirms it.
    EXPECT_EQ(ExitWithin(server, 5000), 0) << c.what << server.Log();
    const std::string log = server.Log();
    EXPECT_EQ(log.find("match 1 over"), std::string::npos) << c.what << log;
    std::smatch ended;
    ASSERT_TRUE(std::regex_search(
        log, ended, std::regex("room " + code + " ended: the server is shutting down; .*, replay (\\S+)")))
        << c.what << log;
    EXPECT_TRUE(std::filesystem::exists(ended[1].str())) << c.what;
    // The bot's output is not examined here; this just gives its clients time to finish before the
    // next case.
    bot.Finish(10000);
  }
}

}  // namespace
