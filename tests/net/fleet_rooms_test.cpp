// One server among several: its shard letter in codes and replay names, the graceful stop of
// its rooms, and the figures /metrics renders. In process, on the toy match (700 ticks).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "loopback.h"
#include "replay/replay_file.h"
#include "replay/replay_name.h"
#include "server/metrics.h"
#include "toy_sim.h"

namespace {

// Runs a server and its toy clients in one process over Loopback, whose simulated clock the tests
// push forward with Run, so what a step causes shows up after a later Run. The shard and drain
// tests share one path: clients join, the server is told something, time runs on, then phases, raw
// replies, logs and replay files are read back. The replay folder is made before the Loopback that
// writes into it and so outlives it. The metrics test starts no server: it fills a state by hand,
// renders it and checks the text line by line.
uint8_t Quiet(int, uint32_t tick) { return static_cast<uint8_t>((tick / 30) % 8); }

// Owns a folder for the length of a test. The process id in its name keeps test processes running
// side by side out of each other's files.
struct TempFolder {
  std::filesystem::path path;
  explicit TempFolder(const std::string& name)
      : path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
    // A leftover folder under the same name would spoil the tests' file counts, so it is emptied
    // first; remove_all accepts a path that does not exist.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
  // The order of a directory iterator is unspecified, so callers check the count and what holds
  // for each file, or take files[0] once they know there is one.
  std::vector<std::filesystem::path> Files() const {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(path)) files.push_back(e.path());
    return files;
  }
};

bool Logged(const Loopback& net, const std::string& what) {
  return std::any_of(net.logs.begin(), net.logs.end(),
                     [&](const std::string& l) { return l.find(what) != std::string::npos; });
}

// The first End a raw connection received: its reason, or 0 when none came.
int EndReasonOf(const Loopback::Peer& p) {
  for (const auto& m : p.received) {
    Message parsed;
    if (ParseMessage(m.data(), m.size(), parsed) == ParseResult::Ok && parsed.kind == Kind::End) {
      return static_cast<int>(parsed.reason);
    }
  }
  return 0;
}

// The text of the first End, cut by payloadSize rather than by a terminator. It is empty both when
// no End came and when the End carried no text.
std::string EndTextOf(const Loopback::Peer& p) {
  for (const auto& m : p.received) {
    Message parsed;
    if (ParseMessage(m.data(), m.size(), parsed) == ParseResult::Ok && parsed.kind == Kind::End) {
      return std::string(reinterpret_cast<const char*>(parsed.payload), parsed.payloadSize);
    }
  }
  return "";
}

// The tests' own waiting: bounded by the simulated clock, never by the real one.
template <typename Done>
bool RunUntil(Loopback& net, int64_t limitMs, Done done) {
  // The condition is tested before each 50 ms step, so one that already holds costs no time, and
  // once more after the last. A limit that is not a multiple of 50 is rounded up: 120 runs for 150
  // ms.
  for (int64_t ran = 0; ran < limitMs && !done(); ran += 50) net.Run(50, Quiet);
  return done();
}

TEST(Shards, EveryCodeAndReplayNameStartsWithTheShardsLetter) {
  TempFolder dir("parvona-shard");
  Loopback net({}, MakeToySim, 11, dir.path.string());
  // Set before the first client connects, so that all three rooms get their codes under this
  // letter.
  net.server().SetShard('Q');
  std::vector<std::string> codes;
  for (int room = 0; room < 3; ++room) {
    int host = net.AddClient(MakeToySim(), {5, 0});
    // The host's request and the answer with the code need time on the link; Code() is read after
    // that, and the guest cannot join without it.
    net.Run(100, Quiet);
    codes.push_back(net.core(host).Code());
    int guest = net.AddClient(MakeToySim(), {5, 0}, codes.back());
    net.Run(300, Quiet);
    ASSERT_EQ(net.core(guest).Phase(), ClientPhase::Playing) << codes.back();
    // Leaving mid-match ends the room, and the next 300 ms let its replay be written. Three rounds
    // of this give the three files counted below.
    net.core(guest).Leave();
    net.Run(300, Quiet);
  }
  for (const std::string& code : codes) {
    ASSERT_EQ(code.size(), static_cast<size_t>(RoomCodeLength));
    EXPECT_EQ(code[0], 'Q') << code;
  }
  // The first letter is the same for both, so the difference has to lie in the rest of the code.
  EXPECT_NE(codes[0], codes[1]);
  const auto files = dir.Files();
  ASSERT_EQ(files.size(), 3u);
  for (const auto& file : files) {
    const std::string name = file.stem().string();
    // In a replay name the shard's letter is added in front, making it one longer than
    // ReplayNameLength, while in a room code it takes one of the RoomCodeLength places.
    EXPECT_EQ(name.size(), ReplayNameLength + 1) << name;
    EXPECT_EQ(name[0], 'Q') << name;
    EXPECT_TRUE(ValidReplayName(name)) << name;
  }
  // A code of another shard reaches this one only when the front has no server left for it: no
  // room, and the player is told its server is gone; an unknown code of our own is just unknown.
  const struct {
    // The first code keeps the tail of a code this server really made and changes just the letter,
    // so the letter alone decides the answer. The second has our letter and a made-up tail.
    std::string code, text;
  } asked[] = {{"R" + codes[0].substr(1), " was on a server that is gone"},
               {"Q" + std::string(RoomCodeLength - 1, 'Z'), "no room "}};
  for (const auto& a : asked) {
    int raw = net.AddRaw("/ws/join/" + a.code);
    net.SendRaw(raw, EncodeHello());
    net.SendRaw(raw, EncodeJoin(a.code.c_str()));
    net.Run(100, Quiet);
    EXPECT_EQ(EndReasonOf(net.peer(raw)), static_cast<int>(EndReason::NoSuchRoom)) << a.code;
    // Both cases end with the same reason, NoSuchRoom, so the text is what tells a lost server
    // from an unknown code.
    EXPECT_NE(EndTextOf(net.peer(raw)).find(a.text), std::string::npos) << EndTextOf(net.peer(raw));
  }
}

// Draining: the waiting room and the quick queue end at once, new rooms are refused, and the
// playing room ends at its match's last tick with its whole match in the replay.
TEST(Drain, ThePlayingRoomEndsAtItsMatchsEndAndNothingNewStarts) {
  TempFolder dir("parvona-drain");
  Loopback net({}, MakeToySim, 12, dir.path.string());
  int host = net.AddClient(MakeToySim(), {5, 0});
  net.Run(100, Quiet);
  int guest = net.AddClient(MakeToySim(), {5, 0}, net.core(host).Code());
  net.Run(300, Quiet);
  ASSERT_EQ(net.core(host).Phase(), ClientPhase::Playing);
  int waiting = net.AddClient(MakeToySim(), {5, 0});
  // Nobody else asks for a quick match, so this client stays in the queue until the drain.
  int queued = net.AddClient(MakeToySim(), {5, 0}, [](ClientCore& c, int64_t now) { c.Quick(now); });
  net.Run(100, Quiet);
  const RoomGauges before = net.server().Gauges();
  EXPECT_EQ(before.playing, 1u);
  EXPECT_EQ(before.waiting, 1u);
  // Host, guest and the waiting host make three; the queued client is counted under queued and not
  // here.
  EXPECT_EQ(before.players, 3u);
  EXPECT_EQ(before.queued, 1u);

  net.server().Drain();
  EXPECT_TRUE(net.server().Draining());
  // The draining flag is set at once, but the End messages still have to cross the link before the
  // clients' phases change.
  net.Run(100, Quiet);
  for (int ended : {waiting, queued}) {
    EXPECT_EQ(net.core(ended).Phase(), ClientPhase::Ended) << ended;
    EXPECT_EQ(net.core(ended).ServerReason(), EndReason::ServerShutdown) << ended;
  }
  // Each path is paired with the first request that belongs to it, so both ways of starting
  // something new are tried.
  const struct {
    const char* path;
    std::vector<uint8_t> request;
  } refused[] = {{"/ws/create", EncodeCreate()}, {"/ws/quick", EncodeBare(Kind::Quick)}};
  for (const auto& r : refused) {
    int raw = net.AddRaw(r.path);
    net.SendRaw(raw, EncodeHello());
    net.SendRaw(raw, r.request);
    net.Run(100, Quiet);
    EXPECT_EQ(EndReasonOf(net.peer(raw)), static_cast<int>(EndReason::ServerShutdown)) << r.path;
  }
  // Checked before the long wait, to show that neither the drain nor the refused requests cut the
  // playing room short.
  EXPECT_EQ(net.server().RoomCount(), 1u);
  EXPECT_EQ(net.core(host).Phase(), ClientPhase::Playing);

  ASSERT_TRUE(RunUntil(net, 30000, [&] { return net.server().RoomCount() == 0; }));
  // The room is gone from the server before its last messages arrive, so the clients get a little
  // more time to read their End.
  net.Run(300, Quiet);
  for (int player : {host, guest}) {
    EXPECT_EQ(net.core(player).ServerReason(), EndReason::ServerShutdown) << player;
    EXPECT_EQ(net.core(player).EndText(), "the server is shutting down") << player;
  }
  EXPECT_TRUE(Logged(net, "match 1 over at tick 700"));
  const auto files = dir.Files();
  // One file for two ended rooms: the waiting room played no ticks and leaves no replay.
  ASSERT_EQ(files.size(), 1u);
  std::ifstream in(files[0], std::ios::binary);
  // The extra parentheses around the first iterator keep the line from being read as a function
  // declaration.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ReplayFile replay;
  ASSERT_EQ(ReadReplay(bytes.data(), bytes.size(), replay), ReplayError::None);
  EXPECT_EQ(replay.Ticks(), 700u);
  const RoomCounters& counters = net.server().Counters();
  // at() works on the const counters and throws if no room was counted under this reason. The
  // queued client had no room, so it adds nothing to the 2.
  EXPECT_EQ(counters.roomsEnded.at(EndReason::ServerShutdown), 2u);  // the waiting room and the playing one
  EXPECT_EQ(counters.replaysWritten, 1u);
  EXPECT_GT(counters.messagesIn, 100u);
  const RoomGauges after = net.server().Gauges();
  EXPECT_EQ(after.playing + after.waiting + after.players + after.queued, 0u);
}

// Prometheus' text format, line by line: `name{labels} value`, HELP and TYPE before a family's
// samples, counters ending in _total, a histogram's buckets cumulative up to +Inf == _count.
TEST(Metrics, TheTextFormatHoldsForACraftedState) {
  MetricsState m;
  // The five values differ from one another, so two gauges swapped in the rendering would show in
  // the golden lines: waiting 2, playing 3, players 7, spectators 4, queue 1.
  m.gauges = RoomGauges{2, 3, 7, 4, 1};
  m.counters.messagesIn = 1000;
  m.counters.hashMismatches = 2;
  m.counters.replaysWritten = 5;
  m.counters.roomsEnded[EndReason::PeerLeft] = 4;
  m.counters.roomsEnded[EndReason::ServerShutdown] = 1;
  m.messagesOut = 990;
  m.draining = true;
  // Bounds are inclusive and counts cumulative: 0.00005 lands in its own bucket (1), the two
  // 0.0003 in 0.0005 (3), 0.002 in 0.0025 (4), and 0.2 is above 0.1, so it shows up in +Inf alone
  // (5). The sum is 0.00005 + 0.0006 + 0.002 + 0.2 = 0.20265.
  for (double seconds : {0.00005, 0.0003, 0.0003, 0.002, 0.2}) Observe(m.relayLatency, seconds);
  const std::string text = RenderMetrics(m);

  const char* golden[] = {
      "# TYPE parvona_rooms_waiting gauge",
      "parvona_rooms_waiting 2",
      "parvona_rooms_playing 3",
      "parvona_players 7",
      "parvona_spectators 4",
      "parvona_quick_queue 1",
      "parvona_draining 1",
      "# TYPE parvona_messages_in_total counter",
      "parvona_messages_in_total 1000",
      "parvona_messages_out_total 990",
      "parvona_hash_mismatches_total 2",
      "parvona_replays_written_total 5",
      "parvona_rooms_ended_total{reason=\"peer_left\"} 4",
      "parvona_rooms_ended_total{reason=\"server_shutdown\"} 1",
      "# TYPE parvona_relay_latency_seconds histogram",
      "parvona_relay_latency_seconds_bucket{le=\"0.000025\"} 0",
      "parvona_relay_latency_seconds_bucket{le=\"0.00005\"} 1",
      "parvona_relay_latency_seconds_bucket{le=\"0.0001\"} 1",
      "parvona_relay_latency_seconds_bucket{le=\"0.00025\"} 1",
      "parvona_relay_latency_seconds_bucket{le=\"0.0005\"} 3",
      "parvona_relay_latency_seconds_bucket{le=\"0.0025\"} 4",
      "parvona_relay_latency_seconds_bucket{le=\"0.1\"} 4",
      "parvona_relay_latency_seconds_bucket{le=\"+Inf\"} 5",
      "parvona_relay_latency_seconds_sum 0.20265",
      "parvona_relay_latency_seconds_count 5",
  };
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  for (const char* line : golden) {
    // Whole lines are compared, so a value with an extra digit does not pass, but their order is
    // not looked at here; the loop below does that for HELP and TYPE.
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << text;
  }

  // Group 1 is the name, group 2 an optional single label, group 3 the value. A sample with two
  // labels, or a name with a digit in it, would not match and would fail the test.
  const std::regex sampleLine(R"(([a-z_]+)(\{[a-z]+="[^"]*"\})? ([0-9.e+-]+))");
  const std::regex commentLine(R"(# (HELP|TYPE) ([a-z_]+) (.+))");
  std::map<std::string, std::string> types;  // family: its TYPE
  std::set<std::string> helped;
  // Carried from one bucket line to the next and not reset between families, so a second histogram
  // would need a value of its own.
  uint64_t lastBucket = 0;
  std::string infBucket, count;
  for (const std::string& line : lines) {
    std::smatch match;
    if (std::regex_match(line, match, commentLine)) {
      if (match[1] == "HELP") {
        helped.insert(match[2]);
      } else {
        // Filled while reading on, so a sample placed before its own TYPE line finds no entry and
        // fails the check below.
        types[match[2]] = match[3];
      }
      continue;
    }
    ASSERT_TRUE(std::regex_match(line, match, sampleLine)) << line;
    std::string family = match[1];
    for (const char* suffix : {"_bucket", "_sum", "_count"}) {
      const std::string s = suffix;
      const std::string base = family.size() > s.size() ? family.substr(0, family.size() - s.size()) : "";
      // A suffix is cut off only where the rest is a declared histogram, so another family may end
      // in _count by itself. The size test comes first because the unsigned subtraction would
      // wrap, and count() before the lookup because operator[] would add an empty entry.
      if (family.size() > s.size() && family.compare(family.size() - s.size(), s.size(), s) == 0 && types.count(base) &&
          types[base] == "histogram") {
        family = base;
      }
    }
    ASSERT_TRUE(types.count(family) && helped.count(family)) << "no HELP and TYPE before " << line;
    if (types[family] == "counter") {
      EXPECT_EQ(family.substr(family.size() - 6), "_total") << line;
    }
    if (line.find("_bucket{") != std::string::npos) {
      const uint64_t value = std::stoull(match[3]);
      EXPECT_GE(value, lastBucket) << line;
      lastBucket = value;
      if (line.find("le=\"+Inf\"") != std::string::npos) infBucket = match[3];
    }
    // rfind at position 0 means "starts with", and the space after the name keeps out longer
    // names.
    if (line.rfind("parvona_relay_latency_seconds_count ", 0) == 0) count = match[3];
  }
  // Without this, a text with neither a +Inf bucket nor a count would pass, as two empty strings
  // are equal.
  EXPECT_FALSE(infBucket.empty());
  EXPECT_EQ(infBucket, count);
}

}  // namespace
