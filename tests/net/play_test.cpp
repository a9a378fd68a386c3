// Online play end to end: parvona-server and headless clients over WebSocket on 127.0.0.1,
// whole matches, the hashes of every confirmed tick, the replays stepped here and through parvona-trace.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "court/state_codec.h"
#include "net/match_sim.h"
#include "net/protocol.h"
#include "replay/replay_file.h"
#include "replay/replay_walk.h"
#include "net_processes.h"
#include "raw_ws.h"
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

// The hash parvona-trace prints for each tick of a replay file, and its status: 0 when it ended
// on the file's final hash.
std::vector<uint64_t> TraceHashes(const std::string& replay, int& status) {
  RunResult run = RunWithin({PARVONA_TRACE_BINARY, "-C", PARVONA_SOURCE_DIR, "--hash", "--replay", replay}, 120000);
  status = run.status;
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
    if (e.path().extension() == ".pvr") files.push_back(e.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The code of the room whose closing line names `replay`; "" when none does.
std::string RoomOfReplay(const std::string& serverLog, const std::string& replay) {
  std::istringstream lines(serverLog);
  std::smatch m;
  for (std::string line; std::getline(lines, line);) {
    if (line.find(", replay " + replay) == std::string::npos) continue;
    if (std::regex_search(line, m, std::regex("room ([0-9A-Z]{6}) ended: "))) return m[1].str();
  }
  return "";
}

// The replay file's own check: its buttons step to its final hash, which is `serverHash`.
void ExpectStepsToTheServersHash(const std::string& replay, uint64_t serverHash) {
  const std::string bytes = ReadFile(replay);
  ReplayFile file;
  ASSERT_EQ(ReadReplay(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), file), ReplayError::None) << replay;
  EXPECT_EQ(file.finalHash, serverHash) << replay;
  EXPECT_EQ(WalkReplay(file, 0).finalHash, serverHash) << replay;
}

// For each room (a replay, named in the room's closing line): both clients confirmed the same
// hashes; the server ended the matches the clients saw end; the replay steps to the server's final
// state, and stepped by parvona-trace passes through every confirmed hash.
void CheckRooms(const std::string& hashDir, const std::string& replayDir, const std::string& serverLog, size_t rooms,
                bool wholeMatches = true) {
  std::vector<std::string> replays = Replays(replayDir);
  ASSERT_EQ(replays.size(), rooms);
  for (const std::string& replay : replays) {
    const std::string code = RoomOfReplay(serverLog, replay);
    ASSERT_FALSE(code.empty()) << replay << " is named by no room's closing line:\n" << serverLog;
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
    ExpectStepsToTheServersHash(replay, std::stoull(m[1].str(), nullptr, 16));
    int status = -1;
    std::vector<uint64_t> trace = TraceHashes(replay, status);
    ASSERT_FALSE(trace.empty()) << replay;
    // A tick that ended a match is the one exception: online the next match starts within
    // that tick, the trace tool starts it after the tick's line.
    std::set<uint32_t> ends;
    for (const std::string& over : host.serverOver) ends.insert(static_cast<uint32_t>(std::stoul(over)));
    if (!ends.count(static_cast<uint32_t>(trace.size()))) {
      EXPECT_EQ(status, 0) << replay;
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

// A replay file steps in the trace tool, tick by tick, through the states the server's match went
// through, and must end on its final hash; one that does not, or is not a replay, is refused.
TEST(ReplayFiles, TheTraceToolStepsThemToTheirFinalHashAndRefusesTheRest) {
  TempDir dir("parvona-replay-trace");
  std::unique_ptr<NetSim> sim = MakeMatchSim();
  sim->Reset();
  ReplayFile replay;
  replay.stateEncoding = StateEncodingVersion;
  std::vector<uint64_t> hashes;
  std::mt19937_64 random(5);
  uint8_t held[2] = {0, 0};
  for (uint32_t t = 1; t <= 2500; ++t) {
    for (uint8_t& b : held) {
      if (random() % 20 == 0) b = static_cast<uint8_t>(random() % 8);
    }
    sim->Advance(held[0], held[1], false);
    replay.buttons1.push_back(held[0]);
    replay.buttons2.push_back(held[1]);
    hashes.push_back(sim->Hash());
  }
  replay.finalHash = hashes.back();
  auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir.path + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  };
  auto trace = [](const std::string& path) {
    return RunWithin({PARVONA_TRACE_BINARY, "-C", PARVONA_SOURCE_DIR, "--hash", "--replay", path}, 120000);
  };
  RunResult run = trace(write("match.pvr", WriteReplay(replay)));
  EXPECT_EQ(run.status, 0) << run.output.substr(0, 500);
  std::vector<uint64_t> traced;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
      traced.push_back(std::stoull(line.substr(line.rfind(' ') + 1), nullptr, 16));
    }
  }
  EXPECT_EQ(traced, hashes);

  struct Refusal {
    const char* what;
    ReplayFile file;
    int status;
    const char* says;
  };
  ReplayFile wrongEnd = replay, otherGame = replay;
  wrongEnd.finalHash ^= 1;
  otherGame.stateEncoding = StateEncodingVersion + 1;
  const Refusal refusals[] = {
      {"another final hash", wrongEnd, 1, "not this game's match"},
      {"another state encoding", otherGame, 2, "played by another version of the game"},
  };
  for (const Refusal& r : refusals) {
    run = trace(write("refused.pvr", WriteReplay(r.file)));
    EXPECT_EQ(run.status, r.status) << r.what;
    EXPECT_NE(run.output.find(r.says), std::string::npos) << r.what << ": " << run.output.substr(0, 300);
  }
  std::vector<uint8_t> cut = WriteReplay(replay);
  cut.resize(cut.size() - 5);
  run = trace(write("cut.pvr", cut));
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("the replay file is cut short"), std::string::npos) << run.output.substr(0, 300);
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

// Light clients send recorded buttons and hashes without stepping: the server steps their rooms
// as any other, and they must play and end alike, every confirmed hash the server's.
TEST(NetPlay, LightClientsPlayWholeMatchesAndAgreeLikeSteppingOnes) {
  TempDir dir("parvona-net-light");
  std::filesystem::create_directories(dir.path + "/replays");
  std::filesystem::create_directories(dir.path + "/hashes");
  ServerProcess server;
  ASSERT_TRUE(server.Start(dir.path, {"--replays", dir.path + "/replays"}));
  // Three rooms on two records: rooms 0 and 2 replay the same match.
  RunResult bot = RunWithin({PARVONA_BOT_BINARY, "--server", server.Url(), "--rooms", "3", "--matches", "1", "--speed",
                             "10", "--light", "2", "--hashes", dir.path + "/hashes", "--seconds", "200"},
                            300000);
  std::string log = server.Log();
  EXPECT_EQ(bot.status, 0) << bot.output << log;
  EXPECT_NE(bot.output.find("bot rooms=3 mode=light off_record=0 "), std::string::npos) << bot.output;
  std::vector<BotLine> lines = BotLines(bot.output);
  ASSERT_EQ(lines.size(), 6u) << bot.output;
  for (const BotLine& line : lines) {
    EXPECT_EQ(line.at("state_loads"), "0") << bot.output;
    EXPECT_EQ(line.at("matches"), "1") << bot.output;
  }
  EXPECT_EQ(server.Stop(), 0) << log;
  CheckRooms(dir.path + "/hashes", dir.path + "/replays", server.Log(), 3u);
  EXPECT_EQ(server.Log().find("hash mismatch at"), std::string::npos) << server.Log();
  const std::string room0 = lines[0].at("code"), room2 = lines[4].at("code");
  Hashes first = ReadHashes(dir.path + "/hashes/" + room0 + "-side1.txt");
  Hashes third = ReadHashes(dir.path + "/hashes/" + room2 + "-side1.txt");
  size_t common = std::min(first.confirmed.size(), third.confirmed.size());
  ASSERT_GT(common, 1000u);
  for (size_t i = 0; i < common; ++i) ASSERT_EQ(first.confirmed[i], third.confirmed[i]) << "confirmed tick " << i + 1;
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

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Reads the server's log every 20 ms until `pattern` is in it or timeoutMs passes: the first
// match and its groups, none when it did not come.
std::vector<std::string> WaitForLog(const ServerProcess& server, const std::regex& pattern, int timeoutMs) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const std::string log = server.Log();
    std::smatch m;
    if (std::regex_search(log, m, pattern)) return {m.begin(), m.end()};
    if (MsSince(start) >= timeoutMs) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Watches room `code` as a spectator until the server has stepped `tick` (or timeoutMs has
// passed); the newest tick it saw.
uint32_t WatchUntil(int port, const std::string& code, uint32_t tick, int timeoutMs) {
  RawWebSocket watcher;
  if (!watcher.Open(port, 0, PathFor(Purpose::Watch, code.c_str()))) return 0;
  if (!watcher.SendBinary(EncodeHello()) || !watcher.SendBinary(EncodeWatch(code.c_str()))) return 0;
  const auto start = std::chrono::steady_clock::now();
  uint32_t newest = 0;
  std::vector<uint8_t> payload;
  while (newest < tick && MsSince(start) < timeoutMs) {
    Message m;
    if (!watcher.Receive(payload, 100) || ParseMessage(payload.data(), payload.size(), m) != ParseResult::Ok) continue;
    if (m.kind == Kind::State) newest = m.tick;
    if (m.kind == Kind::Steps) newest = m.tick + m.count - 1;
    if (m.kind == Kind::End) break;
  }
  return newest;
}

// How a room through a cut link went.
struct CutRun {
  std::string code;
  RunResult bot;
  std::string log;       // the server's, once it has stopped
  bool dropped = false;  // the server saw the guest's seat drop while the link was cut
  double returnMs = -1;  // from the heal to the server's "came back" line; -1 when none came
};

// One room of headless clients, the host connected directly and the guest through its own
// parvona-netproxy; once the server has stepped 500 ticks, `signal` cuts the guest's link
// for 5 s and heals it. The host leaves at tick 4000.
void PlayThroughACut(const std::string& dir, int signal, const std::vector<std::string>& serverOptions, CutRun& run) {
  std::filesystem::create_directories(dir + "/replays");
  std::filesystem::create_directories(dir + "/hashes");
  ServerProcess server;
  std::vector<std::string> options{"--replays", dir + "/replays"};
  options.insert(options.end(), serverOptions.begin(), serverOptions.end());
  ASSERT_TRUE(server.Start(dir, options));
  ProxyProcess guestLink;
  struct StopBoth {
    ServerProcess& server;
    ProxyProcess& link;
    ~StopBoth() {
      link.Stop();
      server.Stop();
    }
  } stopBoth{server, guestLink};
  ASSERT_TRUE(guestLink.Start(server.port, 0, 0, 1));
  BackgroundRun bot;
  ASSERT_TRUE(bot.Start({PARVONA_BOT_BINARY, "--server", server.Url(), "--guest-server", guestLink.Url(), "--matches",
                         "0", "--leave-at", "4000", "--speed", "10", "--hashes", dir + "/hashes", "--seconds", "120"},
                        dir + "/bot.txt"));
  std::vector<std::string> joined = WaitForLog(server, std::regex("room ([0-9A-Z]{6}) joined by"), 20000);
  ASSERT_FALSE(joined.empty()) << server.Log();
  run.code = joined[1];
  ASSERT_GE(WatchUntil(server.port, run.code, 500, 20000), 500u) << "the room never reached tick 500\n" << server.Log();

  const auto cut = std::chrono::steady_clock::now();
  ASSERT_TRUE(guestLink.Toggle(signal));
  // A refused link drops the seat at once, a silent one after the server's 3 s without a word.
  run.dropped = !WaitForLog(server, std::regex("room " + run.code + " side 2 dropped"), 4900).empty();
  std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, 5000 - static_cast<int>(MsSince(cut)))));
  const auto heal = std::chrono::steady_clock::now();
  ASSERT_TRUE(guestLink.Toggle(signal));
  std::vector<std::string> back =
      WaitForLog(server, std::regex("room " + run.code + " side 2 came back|room " + run.code + " ended"), 20000);
  if (!back.empty() && back[0].find("came back") != std::string::npos) run.returnMs = MsSince(heal);

  run.bot = bot.Finish(60000);
  WaitForLog(server, std::regex("room " + run.code + " ended"), 5000);
  EXPECT_EQ(server.Stop(), 0);
  run.log = server.Log();
}

std::map<uint32_t, uint64_t> ByTick(const Hashes& h) { return {h.confirmed.begin(), h.confirmed.end()}; }

struct LinkCut {
  const char* name;
  int signal;
};

// The guest's link cut for 5 s mid-match, refused (every connection closed at once) or
// silent (every byte lost): the guest reconnects by itself, the server gives it its seat
// back, the match goes on and both clients, the server and its replay agree on every tick.
TEST(NetPlay, AGuestLinkCutForFiveSecondsComesBackAndEveryoneStillAgrees) {
  const LinkCut cuts[] = {{"refused", SIGUSR1}, {"silent", SIGUSR2}};
  for (const LinkCut& cut : cuts) {
    SCOPED_TRACE(cut.name);
    TempDir dir(std::string("parvona-net-cut-") + cut.name);
    CutRun run;
    ASSERT_NO_FATAL_FAILURE(PlayThroughACut(dir.path, cut.signal, {}, run));
    EXPECT_EQ(run.bot.status, 0) << run.bot.output << run.log;
    EXPECT_TRUE(run.dropped) << run.log;
    std::smatch back;
    ASSERT_TRUE(std::regex_search(run.log, back, std::regex("room " + run.code + " side 2 came back at tick ([0-9]+)")))
        << run.log;
    const uint32_t backTick = static_cast<uint32_t>(std::stoul(back[1].str()));
    EXPECT_EQ(run.log.find("hash mismatch at"), std::string::npos) << run.log;
    std::vector<BotLine> lines = BotLines(run.bot.output);
    ASSERT_EQ(lines.size(), 2u) << run.bot.output;
    EXPECT_EQ(lines[0].at("reconnects"), "0") << run.bot.output;
    EXPECT_EQ(lines[1].at("reconnects"), "1") << run.bot.output;
    std::printf("%s link: the guest came back %.0f ms after the link healed, at tick %u; reconnects=%s\n", cut.name,
                run.returnMs, backTick, lines[1].at("reconnects").c_str());

    // Every tick both clients confirmed has the same hash; the guest may have skipped a few
    // around its return (it starts again from the server's state).
    Hashes host = ReadHashes(dir.path + "/hashes/" + run.code + "-side1.txt");
    Hashes guest = ReadHashes(dir.path + "/hashes/" + run.code + "-side2.txt");
    std::map<uint32_t, uint64_t> hostTicks = ByTick(host), guestTicks = ByTick(guest);
    ASSERT_EQ(hostTicks.size(), host.confirmed.size());
    ASSERT_EQ(guestTicks.size(), guest.confirmed.size()) << "the guest confirmed a tick twice";
    size_t common = 0, after = 0;
    for (const auto& [tick, hash] : guestTicks) {
      auto other = hostTicks.find(tick);
      if (other == hostTicks.end()) continue;
      ASSERT_EQ(other->second, hash) << "confirmed tick " << tick;
      ++common;
      if (tick > backTick) ++after;
    }
    EXPECT_GT(common, 3000u);
    EXPECT_GT(after, 2000u) << "the match did not go on after the return at tick " << backTick;

    std::vector<std::string> replays = Replays(dir.path + "/replays");
    ASSERT_EQ(replays.size(), 1u);
    std::smatch finalHash;
    ASSERT_TRUE(
        std::regex_search(run.log, finalHash, std::regex("room " + run.code + " ended: .*final hash ([0-9a-f]{16})")));
    ExpectStepsToTheServersHash(replays[0], std::stoull(finalHash[1].str(), nullptr, 16));
    int status = -1;
    std::vector<uint64_t> trace = TraceHashes(replays[0], status);
    ASSERT_GT(trace.size(), backTick);
    std::set<uint32_t> ends;
    for (const std::string& over : host.serverOver) ends.insert(static_cast<uint32_t>(std::stoul(over)));
    if (!ends.count(static_cast<uint32_t>(trace.size()))) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(trace.back(), std::stoull(finalHash[1].str(), nullptr, 16))
          << "the replay does not end on the server's state";
    }
    for (const auto* ticks : {&hostTicks, &guestTicks}) {
      for (const auto& [tick, hash] : *ticks) {
        if (tick > trace.size() || ends.count(tick)) continue;
        ASSERT_EQ(hash, trace[tick - 1]) << "the replay differs at tick " << tick;
      }
    }
  }
}

// A cut longer than the server keeps the seat: the room ends for the host, the guest finds
// it gone when it gets through again, and the bot reports the rooms as not ended cleanly.
TEST(NetPlay, AGuestLinkCutLongerThanItsSeatIsKeptEndsTheRoom) {
  TempDir dir("parvona-net-cut-long");
  CutRun run;
  ASSERT_NO_FATAL_FAILURE(PlayThroughACut(dir.path, SIGUSR1, {"--rejoin-seconds", "2"}, run));
  EXPECT_TRUE(run.dropped) << run.log;
  EXPECT_NE(run.log.find("room " + run.code + " ended: the other player left (dropped for 2 s)"), std::string::npos)
      << run.log;
  EXPECT_EQ(run.log.find("room " + run.code + " side 2 came back"), std::string::npos) << run.log;
  EXPECT_LT(run.returnMs, 0);
  // The bot's failure: neither client saw the end it calls clean (the host leaving).
  EXPECT_EQ(run.bot.status, 1) << run.bot.output;
  std::vector<BotLine> lines = BotLines(run.bot.output);
  ASSERT_EQ(lines.size(), 2u) << run.bot.output;
  EXPECT_EQ(lines[0].at("end"), "the other player left (dropped for 2 s)");
  EXPECT_EQ(lines[1].at("end"), "no room " + run.code + " on this server");
  EXPECT_EQ(lines[1].at("reconnects"), "1");
}

}  // namespace
