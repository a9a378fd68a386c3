// The rooms against bad input: each bad message ends only its own connection, says why, and
// leaves the other rooms playing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "loopback.h"
#include "net/match_sim.h"
#include "replay/replay_file.h"
#include "replay/replay_name.h"
#include "replay/replay_walk.h"
#include "server/options.h"
#include "server/replay.h"
#include "server/system_random.h"
#include "toy_sim.h"

namespace {

uint8_t Quiet(int, uint32_t tick) { return static_cast<uint8_t>((tick / 30) % 8); }

// A room that plays on beside the bad connection.
struct Court {
  Loopback net;
  int host, guest;
  explicit Court(ServerLimits limits = {}) : net(limits, MakeToySim, 1) {
    host = net.AddClient(MakeToySim(), {5, 0});
    net.Run(100, Quiet);
    guest = net.AddClient(MakeToySim(), {5, 0}, net.core(host).Code());
    net.Run(500, Quiet);
  }
  bool StillPlaying() {
    return net.core(host).Phase() == ClientPhase::Playing && net.core(guest).Phase() == ClientPhase::Playing;
  }
};

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

// The End message a raw connection received, if any.
bool EndOf(const Loopback::Peer& p, EndReason& reason, std::string& text) {
  for (const auto& m : p.received) {
    Message parsed;
    if (ParseMessage(m.data(), m.size(), parsed) == ParseResult::Ok && parsed.kind == Kind::End) {
      reason = parsed.reason;
      text.assign(reinterpret_cast<const char*>(parsed.payload), parsed.payloadSize);
      return true;
    }
  }
  return false;
}

struct BadCase {
  const char* what;
  std::vector<std::vector<uint8_t>> messages;  // sent after a hello unless `noHello`
  EndReason reason;
  const char* logged;
  bool noHello = false;
  std::string path = "/ws/create";  // what the connection was opened for
};

TEST(Rooms, BadMessagesEndOnlyTheirConnectionWithAReason) {
  const char other[] = "ZZZZZZ";
  std::vector<uint8_t> big(300, 0x10);
  const std::string wrongVersion = "protocol version " + std::to_string(ProtocolVersion) + ", the client " +
                                   std::to_string(ProtocolVersion + 1);
  const BadCase cases[] = {
      {"empty", {{}}, EndReason::BadMessage, "empty message"},
      {"unknown kind", {Bytes({0x7e, 1, 2})}, EndReason::BadMessage, "unknown message kind"},
      {"hello cut short", {Bytes({0x01, 'P', 'V'})}, EndReason::BadMessage, "wrong length", true},
      {"someone else's hello",
       {Bytes({0x01, 'H', 'T', 'T', 'P', 1, 0})},
       EndReason::BadMessage,
       "not a Parvona client",
       true},
      {"another version", {EncodeHello(ProtocolVersion + 1)}, EndReason::WrongVersion,
       wrongVersion.c_str(), true},
      {"no hello first", {EncodeCreate()}, EndReason::BadMessage, "no hello first", true},
      {"a second hello", {EncodeHello()}, EndReason::BadMessage, "second hello"},
      {"a code with a look-alike",
       {Bytes({0x03, 'A', 'B', 'C', 'D', 'E', '0'})},
       EndReason::BadMessage,
       "out of range"},
      {"a code too short", {Bytes({0x03, 'A', 'B'})}, EndReason::BadMessage, "wrong length"},
      {"no such room", {EncodeJoin(other)}, EndReason::NoSuchRoom, "no room ZZZZZZ", false, "/ws/join/ZZZZZZ"},
      {"a join on a connection opened to create", {EncodeJoin(other)}, EndReason::WrongPath, "opened to create"},
      {"a join for another room than its path's",
       {EncodeJoin(other)},
       EndReason::WrongPath,
       "opened to join",
       false,
       "/ws/join/YYYYYY"},
      {"a request on a path that names nothing", {EncodeCreate()}, EndReason::WrongPath, "opened to nothing", false,
       "/"},
      {"a version-2 client on the old path", {EncodeHello(2)}, EndReason::WrongVersion,
       "speaks protocol version 3, the client 2: update the game", true, "/"},
      {"a rejoin to no room", {EncodeRejoin(other, std::vector<uint8_t>(SecretLength, 1).data())}, EndReason::NoSuchRoom,
       "no room ZZZZZZ", false, "/ws/rejoin/ZZZZZZ"},
      {"buttons before a room",
       {EncodeInput(Kind::Input, 1, 1, Bytes({1}).data(), 1)},
       EndReason::BadMessage,
       "before the match"},
      {"buttons out of range", {Bytes({0x10, 1, 1, 0, 0, 0, 1, 9})}, EndReason::BadMessage, "out of range"},
      {"a count that lies", {Bytes({0x10, 1, 1, 0, 0, 0, 5, 1})}, EndReason::BadMessage, "wrong length"},
      {"a server's message", {EncodeBare(Kind::Start)}, EndReason::BadMessage, "server's message"},
      {"oversized", {big}, EndReason::TooLarge, "300 bytes"},
  };
  for (const BadCase& c : cases) {
    Court court;
    int raw = court.net.AddRaw(c.path);
    if (!c.noHello) court.net.SendRaw(raw, EncodeHello());
    for (const auto& m : c.messages) court.net.SendRaw(raw, m);
    court.net.Run(300, Quiet);
    EndReason reason{};
    std::string text;
    ASSERT_TRUE(EndOf(court.net.peer(raw), reason, text)) << c.what;
    EXPECT_EQ(reason, c.reason) << c.what << ": " << text;
    bool logged = std::any_of(court.net.logs.begin(), court.net.logs.end(),
                              [&](const std::string& l) { return l.find(c.logged) != std::string::npos; });
    EXPECT_TRUE(logged) << c.what << " should log '" << c.logged << "'";
    court.net.Run(500, Quiet);
    EXPECT_TRUE(court.StillPlaying()) << c.what;
  }
}

TEST(Rooms, AThirdPlayerIsRefusedAndTheRoomPlaysOn) {
  Court court;
  int third = court.net.AddClient(MakeToySim(), {5, 0}, court.net.core(court.host).Code());
  court.net.Run(500, Quiet);
  EXPECT_EQ(court.net.core(third).Phase(), ClientPhase::Ended);
  EXPECT_EQ(court.net.core(third).ServerReason(), EndReason::RoomFull);
  EXPECT_TRUE(court.StillPlaying());
}

TEST(Rooms, AClientClaimingTheOtherSidesButtonsIsDropped) {
  Court court;
  // A raw guest of a second room sends buttons for the host's side.
  int host = court.net.AddClient(MakeToySim(), {5, 0});
  court.net.Run(100, Quiet);
  int raw = court.net.AddRaw(PathFor(Purpose::Join, court.net.core(host).Code()));
  court.net.SendRaw(raw, EncodeHello());
  court.net.SendRaw(raw, EncodeJoin(court.net.core(host).Code()));
  court.net.SendRaw(raw, EncodeInput(Kind::Input, 1, 1, Bytes({2}).data(), 1));
  court.net.Run(500, Quiet);
  EndReason reason{};
  std::string text;
  ASSERT_TRUE(EndOf(court.net.peer(raw), reason, text));
  EXPECT_EQ(reason, EndReason::WrongSide);
  EXPECT_EQ(court.net.core(host).ServerReason(), EndReason::PeerLeft);
  EXPECT_TRUE(court.StillPlaying());
}

TEST(Rooms, AFloodIsCutOff) {
  Court court;
  int raw = court.net.AddRaw();
  court.net.SendRaw(raw, EncodeHello());
  for (int i = 0; i < 400; ++i) court.net.SendRaw(raw, EncodeStamp(Kind::Ping, static_cast<uint32_t>(i)));
  court.net.Run(300, Quiet);
  EndReason reason{};
  std::string text;
  ASSERT_TRUE(EndOf(court.net.peer(raw), reason, text));
  EXPECT_EQ(reason, EndReason::Flood);
  EXPECT_TRUE(court.StillPlaying());
}

TEST(Rooms, TheRoomLimitRefusesMoreRooms) {
  ServerLimits limits;
  limits.maxRooms = 1;
  Court court(limits);
  int late = court.net.AddClient(MakeToySim(), {5, 0});
  court.net.Run(200, Quiet);
  EXPECT_EQ(court.net.core(late).ServerReason(), EndReason::TooManyRooms);
  EXPECT_TRUE(court.StillPlaying());
}

TEST(Rooms, ButtonsFarAheadOfTheRoomAreRefused) {
  Court court;
  int host = court.net.AddClient(MakeToySim(), {5, 0});
  court.net.Run(100, Quiet);
  int raw = court.net.AddRaw(PathFor(Purpose::Join, court.net.core(host).Code()));
  court.net.SendRaw(raw, EncodeHello());
  court.net.SendRaw(raw, EncodeJoin(court.net.core(host).Code()));
  std::vector<uint8_t> batch(MaxInputBatch, 0);
  for (uint32_t first = 1; first < 400; first += MaxInputBatch) {
    court.net.SendRaw(raw, EncodeInput(Kind::Input, 2, first, batch.data(), MaxInputBatch));
  }
  court.net.Run(300, Quiet);
  EndReason reason{};
  std::string text;
  ASSERT_TRUE(EndOf(court.net.peer(raw), reason, text));
  EXPECT_EQ(reason, EndReason::TooFarAhead) << text;
}

TEST(Rooms, AWaitingRoomNobodyJoinsCloses) {
  ServerLimits limits;
  limits.waitMinutes = 1;
  limits.idleSeconds = 3600;
  Loopback net(limits, MakeToySim, 2);
  int host = net.AddClient(MakeToySim(), {5, 0});
  net.Run(61000, Quiet);
  EXPECT_EQ(net.core(host).ServerReason(), EndReason::Idle);
  EXPECT_EQ(net.server().RoomCount(), 0u);
}

// The replay holds every confirmed tick: stepping a fresh match through its buttons passes
// through every hash a client confirmed. Its final hash is the game's own match's, stepped from
// the buttons; a room on another sim (the toy) does not end there, and the server says so.
TEST(Rooms, TheReplayStepsToTheServersFinalState) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("parvona-replays-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Loopback net({}, MakeToySim, 4, dir.string());
  int host = net.AddClient(MakeToySim(), {20, 5});
  net.Run(100, Quiet);
  int guest = net.AddClient(MakeToySim(), {20, 5}, net.core(host).Code());
  auto buttons = [](int peer, uint32_t tick) { return static_cast<uint8_t>(((tick / 17) + peer * 3) % 8); };
  net.Run(8000, buttons);
  net.core(guest).Leave();
  net.Run(500, buttons);
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".pvr");
  EXPECT_TRUE(ValidReplayName(files[0].stem().string())) << files[0];
  std::ifstream in(files[0], std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ReplayFile replay;
  ASSERT_EQ(ReadReplay(bytes.data(), bytes.size(), replay), ReplayError::None);
  ToySim sim;
  const auto& confirmed = net.peer(host).confirmed;
  ASSERT_GE(confirmed.size() + 50, replay.Ticks());
  ASSERT_GT(replay.Ticks(), 500u);
  for (uint32_t t = 1; t <= replay.Ticks(); ++t) {
    sim.Advance(replay.buttons1[t - 1], replay.buttons2[t - 1], false);
    if (t <= confirmed.size()) {
      ASSERT_EQ(sim.Hash(), confirmed[t - 1].second) << "tick " << t;
    }
  }
  EXPECT_EQ(replay.finalHash, WalkReplay(replay, 0).finalHash);
  auto logged = [&](const std::string& what) {
    return std::any_of(net.logs.begin(), net.logs.end(),
                       [&](const std::string& l) { return l.find(what) != std::string::npos; });
  };
  EXPECT_TRUE(logged(", replay " + files[0].string()));
  EXPECT_TRUE(logged("replay: its buttons step to hash")) << "a room on the toy sim cannot end on the game's hash";
  std::filesystem::remove_all(dir);
}

// On the game's own match the replay's final hash is the room's, and no line says otherwise.
TEST(Rooms, TheGamesReplayEndsOnTheRoomsHash) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("parvona-game-replay-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Loopback net({}, MakeMatchSim, 6, dir.string());
  int host = net.AddClient(MakeMatchSim(), {15, 5});
  net.Run(100, Quiet);
  int guest = net.AddClient(MakeMatchSim(), {15, 5}, net.core(host).Code());
  net.Run(3000, [](int peer, uint32_t tick) { return static_cast<uint8_t>(((tick / 23) * (peer + 2)) % 8); });
  net.core(host).Leave();
  net.Run(300, Quiet);
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  std::ifstream in(files[0], std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ReplayFile replay;
  ASSERT_EQ(ReadReplay(bytes.data(), bytes.size(), replay), ReplayError::None);
  ASSERT_GT(replay.Ticks(), 200u);
  // The guest confirmed the room's last tick: its hash is the server's final state.
  const auto& confirmed = net.peer(guest).confirmed;
  ASSERT_GE(confirmed.size(), replay.Ticks());
  EXPECT_EQ(replay.finalHash, confirmed[replay.Ticks() - 1].second);
  std::smatch m;
  std::string ended;
  for (const std::string& l : net.logs) {
    if (l.find(" ended: ") != std::string::npos) ended = l;
    EXPECT_EQ(l.find("replay: "), std::string::npos) << l;
  }
  ASSERT_TRUE(std::regex_search(ended, m, std::regex("final hash ([0-9a-f]{16})"))) << ended;
  EXPECT_EQ(replay.finalHash, std::stoull(m[1].str(), nullptr, 16));
  std::filesystem::remove_all(dir);
}

// Replays go oldest first by modification time, never by name (here the names run the other
// way): at start those past the age and beyond the count, then after each store the oldest
// beyond the count at once, and the old ones no more than once a minute. Nothing but the
// folder's own replays is touched: not other files, not a subfolder's, not a link's target.
TEST(Rooms, OnlyTheNewestReplaysAreKept) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("parvona-kept-" + std::to_string(getpid()));
  const fs::path dir = root / "replays";
  fs::remove_all(root);
  fs::create_directories(dir / "sub");
  // The files this test stores get the real time: the days count from it.
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  const int64_t day = 86400;
  auto make = [](const fs::path& path, int64_t modifiedUtc) {
    std::ofstream(path) << "x";
    const timespec times[2] = {{static_cast<time_t>(modifiedUtc), 0}, {static_cast<time_t>(modifiedUtc), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
  };
  // name: its age in days
  const std::vector<std::pair<std::string, int64_t>> files{
      {"AAAAAAAAAAAAAAAAAAAAAAAAAA.pvr", 1},  {"BBBBBBBBBBBBBBBBBBBBBBBBBB.pvr", 2},
      {"CCCCCCCCCCCCCCCCCCCCCCCCCC.pvr", 29}, {"20260101T000000Z-DDDDDD-X.script", 3},
      {"ZZZZZZZZZZZZZZZZZZZZZZZZZZ.pvr", 31},  // past the age
      {"YYYYYYYYYYYYYYYYYYYYYYYYYY.pvr", 400}, {"notes.txt", 400},
      {".EEEEEEEEEEEEEEEEEEEEEEEEEE.pvr.part", 400}, {"sub/OLD.pvr", 400},
  };
  for (const auto& [name, days] : files) ASSERT_NO_FATAL_FAILURE(make(dir / name, now - days * day));
  ASSERT_NO_FATAL_FAILURE(make(root / "outside.pvr", now - 400 * day));
  fs::create_symlink(root / "outside.pvr", dir / "LINKLINKLINKLINKLINKLINKLI.pvr");
  auto left = [&] {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      if (!e.is_directory()) names.insert(e.path().lexically_relative(dir).string());
    }
    return names;
  };
  const std::set<std::string> others{"notes.txt", ".EEEEEEEEEEEEEEEEEEEEEEEEEE.pvr.part", "sub/OLD.pvr",
                                     "LINKLINKLINKLINKLINKLINKLI.pvr"};
  auto with = [&](std::set<std::string> names) {
    names.insert(others.begin(), others.end());
    return names;
  };

  // At start: 30 days and 3 files: the 29-day-old one is the oldest within the age.
  ReplayFolder folder(dir.string(), 30, 3, now);
  EXPECT_EQ(left(), with({"AAAAAAAAAAAAAAAAAAAAAAAAAA.pvr", "BBBBBBBBBBBBBBBBBBBBBBBBBB.pvr",
                          "20260101T000000Z-DDDDDD-X.script"}));
  EXPECT_EQ(folder.Count(), 3u);
  // A store beyond the count removes the oldest at once, whatever its name.
  std::string path, error;
  ASSERT_TRUE(folder.Store("MMMMMMMMMMMMMMMMMMMMMMMMMM", {1, 2, 3}, now + 10, path, error)) << error;
  EXPECT_EQ(path, (dir / "MMMMMMMMMMMMMMMMMMMMMMMMMM.pvr").string());
  EXPECT_EQ(left(), with({"AAAAAAAAAAAAAAAAAAAAAAAAAA.pvr", "BBBBBBBBBBBBBBBBBBBBBBBBBB.pvr",
                          "MMMMMMMMMMMMMMMMMMMMMMMMMM.pvr"}));
  std::ifstream stored(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), {}), std::string("\1\2\3", 3));
  // 29 days on: B is 31 days old and goes at start; A is 30 days old to the second and stays.
  ReplayFolder later(dir.string(), 30, 10, now + 29 * day);
  EXPECT_EQ(later.Count(), 2u);
  EXPECT_EQ(left(), with({"AAAAAAAAAAAAAAAAAAAAAAAAAA.pvr", "MMMMMMMMMMMMMMMMMMMMMMMMMM.pvr"}));
  // Then A is past the age, but the folder was looked at 30 s ago: it stays until a minute has passed.
  ASSERT_TRUE(later.Store("NNNNNNNNNNNNNNNNNNNNNNNNNN", {4}, now + 29 * day + 30, path, error)) << error;
  EXPECT_EQ(left(), with({"AAAAAAAAAAAAAAAAAAAAAAAAAA.pvr", "MMMMMMMMMMMMMMMMMMMMMMMMMM.pvr",
                          "NNNNNNNNNNNNNNNNNNNNNNNNNN.pvr"}));
  ASSERT_TRUE(later.Store("OOOOOOOOOOOOOOOOOOOOOOOOOO", {5}, now + 29 * day + 61, path, error)) << error;
  EXPECT_EQ(left(), with({"MMMMMMMMMMMMMMMMMMMMMMMMMM.pvr", "NNNNNNNNNNNNNNNNNNNNNNNNNN.pvr",
                          "OOOOOOOOOOOOOOOOOOOOOOOOOO.pvr"}));
  EXPECT_TRUE(fs::exists(root / "outside.pvr")) << "a link's target is never touched";
  fs::remove_all(root);
}

}  // namespace

// Everything a RoomServer said, by connection, for tests that drive it directly.
struct Recorder : ServerOutput {
  std::map<ConnId, std::vector<std::vector<uint8_t>>> sent;
  std::vector<std::string> logs;
  void Send(ConnId conn, std::vector<uint8_t> message) override { sent[conn].push_back(std::move(message)); }
  void Close(ConnId) override {}
  void Log(const std::string& line) override { logs.push_back(line); }
  // The first message of `kind` sent to conn.
  bool First(ConnId conn, Kind kind, Message& m) const {
    auto found = sent.find(conn);
    if (found == sent.end()) return false;
    for (const auto& bytes : found->second) {
      if (ParseMessage(bytes.data(), bytes.size(), m) == ParseResult::Ok && m.kind == kind) return true;
    }
    return false;
  }
};

// One address naming codes that name no room is stopped after a few (the limit here: 3 in a
// minute), whatever it names next, even a room that exists; other addresses, and the rooms,
// notice nothing; a minute after its first miss it may try again.
TEST(RoomCodes, AnAddressTryingCodesIsStoppedForAMinute) {
  Recorder out;
  ServerLimits limits;
  limits.maxFailedJoinsPerMinute = 3;
  RoomServer server(limits, out, MakeToySim, "", SeededRandom(7));
  ConnId next = 1;
  auto send = [&](ConnId conn, const std::vector<uint8_t>& m, int64_t now) {
    server.Received(conn, m.data(), m.size(), now);
  };
  auto open = [&](const std::string& address, int64_t now, const std::string& path) {
    ConnId conn = next++;
    server.Opened(conn, address, path, now);
    send(conn, EncodeHello(), now);
    return conn;
  };
  ConnId host = open("192.0.2.1", 0, "/ws/create");
  send(host, EncodeCreate(), 0);
  Message room;
  ASSERT_TRUE(out.First(host, Kind::Room, room));
  const std::string code(room.code, RoomCodeLength);
  const std::string wrong = code == "QQQQQQ" ? "WWWWWW" : "QQQQQQ";
  // joins `code` from `address` at `now`: the End's reason, or 0 for none (joined)
  auto join = [&](const std::string& address, const std::string& which, int64_t now) {
    ConnId conn = open(address, now, PathFor(Purpose::Join, which.c_str()));
    send(conn, EncodeJoin(which.c_str()), now);
    Message end;
    return out.First(conn, Kind::End, end) ? static_cast<int>(end.reason) : 0;
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(join("198.51.100.7", wrong, 1000 + i), int(EndReason::NoSuchRoom)) << i;
  EXPECT_EQ(join("198.51.100.7", wrong, 2000), int(EndReason::TooManyTries));
  EXPECT_EQ(join("198.51.100.7", code, 3000), int(EndReason::TooManyTries)) << "a guesser who hit on a code";
  // Another address is not held back by it; the room took that guest and plays.
  EXPECT_EQ(join("203.0.113.9", wrong, 3000), int(EndReason::NoSuchRoom));
  EXPECT_EQ(join("203.0.113.9", code, 3000), 0);
  Message start;
  EXPECT_TRUE(out.First(host, Kind::Start, start));
  // A minute after its first miss (the server's housekeeping forgets it too), it may try again.
  server.Tick(61000);
  EXPECT_EQ(join("198.51.100.7", wrong, 61000), int(EndReason::NoSuchRoom));
  EXPECT_NE(std::find_if(out.logs.begin(), out.logs.end(),
                         [](const std::string& l) { return l.find("too many wrong codes") != std::string::npos; }),
            out.logs.end());
}

// Room codes come from the random source the server is given (the system's in parvona-server),
// and a code still in use is never handed out again.
TEST(RoomCodes, ComeFromTheRandomSourceAndAreNeverTwiceInUse) {
  Recorder out;
  // Draws 0..5 and two for the host's secret, then 0..5 again (a code in use), then 6..11.
  std::vector<uint64_t> draws{0, 1, 2, 3, 4, 5, 90, 91, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 92, 93};
  size_t next = 0;
  RoomServer server({}, out, MakeToySim, "", [&] { return draws.at(next++ % draws.size()); });
  auto create = [&](ConnId conn) {
    server.Opened(conn, "test", "/ws/create", 0);
    for (const auto& m : {EncodeHello(), EncodeCreate()}) server.Received(conn, m.data(), m.size(), 0);
    Message room;
    for (const auto& m : out.sent[conn]) {
      if (ParseMessage(m.data(), m.size(), room) == ParseResult::Ok && room.kind == Kind::Room) {
        return std::string(room.code, RoomCodeLength);
      }
    }
    return std::string();
  };
  const std::string a = RoomCodeAlphabet;
  EXPECT_EQ(create(1), a.substr(0, 6));
  EXPECT_EQ(create(2), a.substr(6, 6));
  EXPECT_EQ(next, draws.size());
}

TEST(RoomCodes, TheSystemsRandomSourceWorksAndRepeatsNothing) {
  ASSERT_TRUE(SystemRandomWorks());
  std::set<uint64_t> seen;
  for (int i = 0; i < 1000; ++i) seen.insert(SystemRandom());
  EXPECT_EQ(seen.size(), 1000u);
}

// parvona-server's command line: each limit within its range lands in its field; anything else
// is refused with words that say why.
TEST(ServerOptionsTest, EachLimitTakesItsRangeAndNothingElse) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  // empty: parsed
    std::function<bool(const ServerOptions&)> check;
  };
  const Case cases[] = {
      {{"--max-rooms", "5"}, "", [](const ServerOptions& o) { return o.limits.maxRooms == 5; }},
      {{"--idle-seconds", "3600"}, "", [](const ServerOptions& o) { return o.limits.idleSeconds == 3600; }},
      {{"--replays-kept", "1"}, "", [](const ServerOptions& o) { return o.limits.replaysKept == 1; }},
      {{"--replays-days", "7", "--replays-kept", "100000000"}, "",
       [](const ServerOptions& o) { return o.limits.replaysDays == 7 && o.limits.replaysKept == 100000000; }},
      {{"--replays-days", "0"}, "--replays-days wants a whole number from 1 to 36500, not '0'", nullptr},
      {{"--max-messages-per-second", "3000"}, "",
       [](const ServerOptions& o) { return o.limits.maxMessagesPerSecond == 3000; }},
      {{"--max-failed-joins", "7"}, "", [](const ServerOptions& o) { return o.limits.maxFailedJoinsPerMinute == 7; }},
      {{"--max-queued-kib", "8"}, "", [](const ServerOptions& o) { return o.limits.maxQueuedBytes == 8192; }},
      {{"--rejoin-seconds", "240", "--max-spectators", "0"}, "",
       [](const ServerOptions& o) { return o.limits.rejoinSeconds == 240 && o.limits.maxSpectators == 0; }},
      {{"--rejoin-seconds", "241"}, "--rejoin-seconds wants a whole number from 1 to 240, not '241'", nullptr},
      {{"--port", "80", "--bind", "127.0.0.2"}, "",
       [](const ServerOptions& o) { return o.port == 80 && o.bind == "127.0.0.2"; }},
      {{"--idle-seconds", "0"}, "--idle-seconds wants a whole number from 1 to 3600, not '0'", nullptr},
      {{"--max-messages-per-second", "9"}, "--max-messages-per-second wants a whole number from 10 to 100000, not '9'",
       nullptr},
      {{"--max-rooms", "+5"}, "--max-rooms wants a whole number from 1 to 100000, not '+5'", nullptr},
      {{"--max-failed-joins"}, "--max-failed-joins needs a value", nullptr},
      {{"--rooms", "5"}, "unknown option --rooms", nullptr},
      {{"--shard", "Q"}, "", [](const ServerOptions& o) { return o.shard == 'Q'; }},
      {{"--shard", "9"}, "", [](const ServerOptions& o) { return o.shard == '9'; }},
      {{"--shard", "O"}, "--shard wants one of the room codes' letters ABCDEFGHJKMNPQRSTUVWXYZ23456789, not 'O'",
       nullptr},
      {{"--shard", "AB"}, "--shard wants one of the room codes' letters ABCDEFGHJKMNPQRSTUVWXYZ23456789, not 'AB'",
       nullptr},
      {{"--shard", "q"}, "--shard wants one of the room codes' letters ABCDEFGHJKMNPQRSTUVWXYZ23456789, not 'q'",
       nullptr},
      {{"--metrics", "9100"}, "",
       [](const ServerOptions& o) { return o.metricsBind == "127.0.0.1" && o.metricsPort == 9100; }},
      {{"--metrics", "10.0.0.5:9100"}, "",
       [](const ServerOptions& o) { return o.metricsBind == "10.0.0.5" && o.metricsPort == 9100; }},
      {{"--metrics", "[::1]:9100"}, "",
       [](const ServerOptions& o) { return o.metricsBind == "::1" && o.metricsPort == 9100; }},
      {{"--metrics", ":9100"}, "",
       [](const ServerOptions& o) { return o.metricsBind == "127.0.0.1" && o.metricsPort == 9100; }},
      {{"--metrics", "127.0.0.1:"}, "--metrics wants [ADDRESS:]PORT with a port from 1 to 65535, not '127.0.0.1:'",
       nullptr},
      {{"--metrics", "localhost:70000"},
       "--metrics wants [ADDRESS:]PORT with a port from 1 to 65535, not 'localhost:70000'", nullptr},
      {{"--port", "9100", "--metrics", "10.0.0.5:9100"}, "--metrics needs a port of its own, not the players' 9100",
       nullptr},
      {{"--drain-seconds", "0"}, "", [](const ServerOptions& o) { return o.drainSeconds == 0; }},
      {{"--drain-seconds", "-1"}, "--drain-seconds wants a whole number from 0 to 86400, not '-1'", nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words{"parvona-server"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    ServerOptions o;
    std::string error;
    const bool parsed = ParseServerOptions(static_cast<int>(argv.size()), argv.data(), o, error);
    EXPECT_EQ(parsed, c.error.empty()) << c.args[0];
    EXPECT_EQ(error, c.error) << c.args[0];
    if (c.check) {
      EXPECT_TRUE(c.check(o)) << c.args[0];
    }
  }
  ServerOptions defaults;
  EXPECT_EQ(defaults.limits.maxMessagesPerSecond, 300);
  EXPECT_EQ(defaults.limits.maxFailedJoinsPerMinute, 20);
  EXPECT_EQ(defaults.limits.replaysDays, 30);
  EXPECT_EQ(defaults.limits.replaysKept, 200000);
  EXPECT_EQ(defaults.shard, 0);
  EXPECT_EQ(defaults.metricsPort, 0);
  EXPECT_EQ(defaults.drainSeconds, 300);
}
