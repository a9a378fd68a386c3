// Online play end to end: parvona-server and headless clients over WebSocket on 127.0.0.1,
// whole matches, the hashes of every confirmed tick, the replays through parvona-trace.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <unistd.h>

#include "net_processes.h"
#include "support/child_process.h"

namespace {

struct Hashes {
  std::vector<std::pair<uint32_t, uint64_t>> confirmed;
  std::vector<std::string> serverOver, localOver;  // "tick p1 p2"
};

Hashes ReadHashes(const std::string& path) {
  Hashes h;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    std::string rest;
    std::getline(words, rest);
    if (first == "server-over") {
      h.serverOver.push_back(rest);
    } else if (first == "local-over") {
      h.localOver.push_back(rest);
    } else {
      h.confirmed.emplace_back(static_cast<uint32_t>(std::stoul(first)), std::stoull(rest, nullptr, 16));
    }
  }
  return h;
}

// The replay's `# args:` options and the hash parvona-trace prints for each of its ticks.
std::vector<uint64_t> TraceHashes(const std::string& replay) {
  std::ifstream in(replay);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first.rfind("# args: ", 0), 0u) << replay;
  std::vector<std::string> argv{PARVONA_TRACE_BINARY, "-C", PARVONA_SOURCE_DIR, "--hash", "--script", replay};
  std::istringstream args(first.substr(8));
  for (std::string a; args >> a;) argv.push_back(a);
  RunResult run = RunWithin(argv, 120000);
  EXPECT_EQ(run.status, 0) << run.output.substr(0, 500);
  std::vector<uint64_t> hashes;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
    hashes.push_back(std::stoull(line.substr(line.rfind(' ') + 1), nullptr, 16));
  }
  return hashes;
}

std::vector<std::string> Replays(const std::string& dir) {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() == ".script") files.push_back(e.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// For each room (a replay, named by its time, code and name): both clients confirmed the same hashes; the
// server ended the matches the clients saw end; the replay, stepped by parvona-trace, passes
// through every confirmed hash and ends on the server's final state.
void CheckRooms(const std::string& hashDir, const std::string& replayDir, const std::string& serverLog, size_t rooms,
                bool wholeMatches = true) {
  std::vector<std::string> replays = Replays(replayDir);
  ASSERT_EQ(replays.size(), rooms);
  for (const std::string& replay : replays) {
    std::string stem = std::filesystem::path(replay).stem().string();
    // TIME-CODE-NAME
    std::string code = stem.substr(stem.find('-') + 1, 6);
    Hashes host = ReadHashes(hashDir + "/" + code + "-side1.txt");
    Hashes guest = ReadHashes(hashDir + "/" + code + "-side2.txt");
    size_t common = std::min(host.confirmed.size(), guest.confirmed.size());
    ASSERT_GT(common, 1000u) << code;
    ASSERT_TRUE(!wholeMatches || !host.serverOver.empty()) << code << " saw no match end";
    for (size_t i = 0; i < common; ++i) {
      ASSERT_EQ(host.confirmed[i].first, i + 1) << code;
      ASSERT_EQ(host.confirmed[i], guest.confirmed[i]) << code << ", confirmed tick " << i + 1;
    }
    EXPECT_EQ(host.serverOver, guest.serverOver) << code;
    ASSERT_GE(host.localOver.size(), host.serverOver.size()) << code;
    host.localOver.resize(host.serverOver.size());
    EXPECT_EQ(host.localOver, host.serverOver) << code;

    std::smatch m;
    std::regex finalLine("room " + code + " ended: .*final hash ([0-9a-f]{16})");
    ASSERT_TRUE(std::regex_search(serverLog, m, finalLine)) << code;
    std::vector<uint64_t> trace = TraceHashes(replay);
    ASSERT_FALSE(trace.empty()) << replay;
    // A tick that ended a match is the one exception: online the next match starts within
    // that tick, the trace tool starts it after the tick's line.
    std::set<uint32_t> ends;
    for (const std::string& over : host.serverOver) ends.insert(static_cast<uint32_t>(std::stoul(over)));
    if (!ends.count(static_cast<uint32_t>(trace.size()))) {
      EXPECT_EQ(trace.back(), std::stoull(m[1].str(), nullptr, 16)) << replay << " does not end on the server's state";
    }
    size_t compared = 0;
    for (const auto& [tick, hash] : host.confirmed) {
      if (tick > trace.size() || ends.count(tick)) continue;
      ASSERT_EQ(hash, trace[tick - 1]) << replay << ", tick " << tick;
      ++compared;
    }
    EXPECT_GT(compared, 1000u) << code;
  }
}

TEST(NetPlay, WholeMatchesAgreeOnEveryConfirmedTickAndTheReplaysEndOnTheServersState) {
  TempDir dir("parvona-net-play");
  std::filesystem::create_directories(dir.path + "/replays");
  std::filesystem::create_directories(dir.path + "/hashes");
  ServerProcess server;
  ASSERT_TRUE(server.Start(dir.path, {"--replays", dir.path + "/replays"}));
  RunResult bot = RunWithin({PARVONA_BOT_BINARY, "--server", server.Url(), "--rooms", "2", "--matches", "1", "--speed",
                             "10", "--hashes", dir.path + "/hashes", "--seconds", "200"},
                            300000);
  std::string log = server.Log();
  EXPECT_EQ(bot.status, 0) << bot.output << log;
  for (const BotLine& line : BotLines(bot.output)) {
    EXPECT_EQ(line.at("state_loads"), "0") << bot.output;
  }
  EXPECT_EQ(server.Stop(), 0) << log;
  CheckRooms(dir.path + "/hashes", dir.path + "/replays", server.Log(), 2u);
  EXPECT_EQ(log.find("hash mismatch at"), std::string::npos) << log;
}

TEST(NetPlay, ThroughDelayAndJitterBothSidesStillAgree) {
  TempDir dir("parvona-net-delay");
  std::filesystem::create_directories(dir.path + "/replays");
  std::filesystem::create_directories(dir.path + "/hashes");
  ServerProcess server;
  ASSERT_TRUE(server.Start(dir.path, {"--replays", dir.path + "/replays"}));
  ProxyProcess hostLink, guestLink;
  ASSERT_TRUE(hostLink.Start(server.port, 8, 8, 1));
  ASSERT_TRUE(guestLink.Start(server.port, 12, 8, 2));
  RunResult bot = RunWithin({PARVONA_BOT_BINARY, "--server", hostLink.Url(), "--guest-server", guestLink.Url(),
                             "--matches", "1", "--speed", "10", "--hashes", dir.path + "/hashes", "--seconds", "200"},
                            300000);
  hostLink.Stop();
  guestLink.Stop();
  std::string log = server.Log();
  EXPECT_EQ(bot.status, 0) << bot.output << log;
  std::vector<BotLine> lines = BotLines(bot.output);
  ASSERT_EQ(lines.size(), 2u) << bot.output;
  for (const BotLine& line : lines) {
    EXPECT_EQ(line.at("state_loads"), "0");
    EXPECT_NE(line.at("rollbacks"), "0") << "a delayed link must have made the clients step again";
  }
  EXPECT_EQ(server.Stop(), 0);
  CheckRooms(dir.path + "/hashes", dir.path + "/replays", server.Log(), 1u);
}

// Packets dropped at random (5%) on both links, in a network namespace the test makes: TCP
// retransmits, the clients roll back further and may stall, and still agree with the server
// on every confirmed tick of 30 s of play.
TEST(NetPlay, PacketsDroppedAtRandomStillGiveOneMatch) {
  if (geteuid() != 0) GTEST_SKIP() << "dropping packets needs a network namespace of our own, which needs root";
  if (RunWithin({"/usr/bin/unshare", "--net", "/usr/sbin/iptables", "-L", "-n"}, 10000).status != 0) {
    GTEST_SKIP() << "no network namespace or no iptables here (unshare --net iptables -L failed)";
  }
  TempDir dir("parvona-net-loss");
  std::filesystem::create_directories(dir.path + "/replays");
  std::filesystem::create_directories(dir.path + "/hashes");
  RunResult run = RunWithin({"/usr/bin/unshare", "--net", PARVONA_SOURCE_DIR "/tests/net/lossy_link.sh",
                             PARVONA_SERVER_BINARY, PARVONA_BOT_BINARY, PARVONA_PROXY_BINARY, "7373", "0.05", dir.path},
                            300000);
  std::string log = ReadFile(dir.path + "/server.log");
  ASSERT_EQ(run.status, 0) << run.output << log;
  std::printf("%s", run.output.c_str());
  std::smatch dropped;
  ASSERT_TRUE(std::regex_search(run.output, dropped, std::regex("dropped=([0-9]+)")));
  EXPECT_GT(std::stoi(dropped[1].str()), 10) << "the rules dropped next to nothing";
  for (const BotLine& line : BotLines(run.output)) EXPECT_EQ(line.at("state_loads"), "0");
  CheckRooms(dir.path + "/hashes", dir.path + "/replays", log, 1u, false);
}

}  // namespace
