// Replays end to end: the server writes each room's, serves it by its exact name only and offers
// its link where the site is served; the players' own games keep copies of the ticks they
// confirmed, which are the server's buttons.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "court/state_codec.h"
#include "loopback.h"
#include "net/client_core.h"
#include "net/match_sim.h"
#include "net_processes.h"
#include "online/address.h"
#include "online/replay_save.h"
#include "players.h"
#include "raw_ws.h"
#include "replay/replay_copy.h"
#include "replay/replay_file.h"
#include "replay/replay_name.h"
#include "replay/replay_walk.h"
#include "server/replay.h"
#include "support/child_process.h"
#include "toy_sim.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string Name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // 26 of A-Z, as a server's could be

template <typename F>
bool WaitFor(int timeoutMs, F done) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

ReplayFile ReadReplayFile(const std::string& path) {
  const std::string bytes = ReadFile(path);
  ReplayFile file;
  EXPECT_EQ(ReadReplay(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), file), ReplayError::None)
      << path << " (" << bytes.size() << " bytes)";
  return file;
}

// A request path reaches a file only when it is /replays/ and a name the server gives.
TEST(ReplayNames, OnlyTheServersOwnNamesReachAFile) {
  struct Case {
    std::string path;
    bool served;
  };
  const Case cases[] = {
      {"/replays/" + Name, true},
      {"/replays/234567ABCDEFGHIJKLMNOPQRST", true},
      {"/replays/K" + Name, true},  // a shard's letter first
      {"/replays/9" + Name, true},
      {"/replays/", false},  // no listing
      {"/replays", false},
      {"/replays/" + Name.substr(1), false},  // 25
      {"/replays/KK" + Name, false},          // 28
      {"/replays/O" + Name, false},           // O, I, L, 0 and 1 are no room code's
      {"/replays/1" + Name, false},
      {"/replays/abcdefghijklmnopqrstuvwxyz", false},
      {"/replays/ABCDEFGHIJKLMNOPQRSTUVWXY8", false},  // 8 and 9 are not base32
      {"/replays/" + Name + ".pvr", false},
      {"/replays/" + Name + "/", false},
      {"/replays/../replays/" + Name, false},
      {"/replays/../../etc/passwd", false},
      {"/replays/%2e%2e/" + Name, false},
      {"/replays/" + Name + "?x=1", false},
      {"/replays/" + std::string("ABCDEFGHIJKLM\0OPQRSTUVWXYZ", 26), false},
      {"/replays//" + Name, false},
      {"/other/" + Name, false},
      {"/" + Name, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplayPathFor("/srv/replays", c.path),
              c.served ? "/srv/replays/" + c.path.substr(9) + ".pvr" : std::string())
        << c.path;
  }
  EXPECT_EQ(ReplayPathFor("", "/replays/" + Name), "") << "no folder, no replays";
}

// A copy holds the room from tick 1 until the first tick it missed; its file steps to the
// states the ticks stepped, and is named by the room's start and code.
TEST(ReplayCopies, KeepTheRoomFromTickOneUntilAGap) {
  std::unique_ptr<NetSim> sim = MakeMatchSim();
  sim->Reset();
  ReplayCopy whole, gap, late;
  Players players(3);
  const int64_t start = 1797500000;  // 2026-12-17T09:33:20Z
  uint64_t hashAt300 = 0;
  for (uint32_t t = 1; t <= 600; ++t) {
    const uint8_t b1 = players(0, t), b2 = players(1, t);
    sim->Advance(b1, b2, false);
    if (t == 300) hashAt300 = sim->Hash();
    whole.Confirmed(t, b1, b2, start + t / 100);
    if (t <= 300 || t > 320) gap.Confirmed(t, b1, b2, start);
    if (t >= 2) late.Confirmed(t, b1, b2, start);
  }
  EXPECT_EQ(whole.Ticks(), 600u);
  EXPECT_FALSE(whole.Cut());
  EXPECT_EQ(whole.StartUtc(), start) << "the time of tick 1";
  EXPECT_EQ(gap.Ticks(), 300u);
  EXPECT_TRUE(gap.Cut());
  EXPECT_EQ(late.Ticks(), 0u) << "a game that missed tick 1 keeps nothing";
  EXPECT_FALSE(late.Cut());

  const std::vector<uint8_t> bytes = whole.Bytes();
  ReplayFile file;
  ASSERT_EQ(ReadReplay(bytes.data(), bytes.size(), file), ReplayError::None);
  EXPECT_EQ(file.Ticks(), 600u);
  EXPECT_EQ(file.finalHash, sim->Hash());
  EXPECT_EQ(file.startUtc, start);
  EXPECT_EQ(file.stateEncoding, StateEncodingVersion);
  const std::vector<uint8_t> cut = gap.Bytes();
  ASSERT_EQ(ReadReplay(cut.data(), cut.size(), file), ReplayError::None);
  EXPECT_EQ(file.finalHash, hashAt300);

  EXPECT_EQ(ReplayCopyName(start, "K7QF3M"), "20261217T093320Z-K7QF3M.pvr");
  EXPECT_EQ(ReplayCopyName(0, "AAAAAA"), "19700101T000000Z-AAAAAA.pvr");
}

// The copies' folder follows XDG_DATA_HOME when it is absolute, else HOME's; a copy is written
// whole through a temporary file, into folders made for it.
TEST(ReplayCopies, GoToTheDataFolderWholeOrNotAtAll) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string folder;
  };
  const Case cases[] = {
      {"/data", "/home/p", "/data/parvona/replays"},
      {nullptr, "/home/p", "/home/p/.local/share/parvona/replays"},
      {"", "/home/p", "/home/p/.local/share/parvona/replays"},
      {"data", "/home/p", "/home/p/.local/share/parvona/replays"},  // not absolute: not to be used
      {nullptr, nullptr, ""},
      {"relative", "also", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplayFolderFor(c.xdg, c.home), c.folder) << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }

  TempDir dir("parvona-replay-save");
  const std::string folder = dir.path + "/deep/er/parvona/replays";
  std::string path, error;
  ASSERT_TRUE(SaveReplayFile(folder, "a.pvr", {1, 2, 3}, path, error)) << error;
  EXPECT_EQ(path, folder + "/a.pvr");
  EXPECT_EQ(ReadFile(path), std::string("\1\2\3", 3));
  ASSERT_TRUE(SaveReplayFile(folder, "a.pvr", {4}, path, error)) << error;
  EXPECT_EQ(ReadFile(path), "\4");
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(folder)) left.insert(e.path().filename().string());
  EXPECT_EQ(left, std::set<std::string>{"a.pvr"}) << "no temporary file stays";
  // A folder that cannot be made: the error says where.
  std::ofstream(dir.path + "/file") << "x";
  EXPECT_FALSE(SaveReplayFile(dir.path + "/file/replays", "b.pvr", {1}, path, error));
  EXPECT_NE(error.find(dir.path + "/file/replays"), std::string::npos) << error;
}

TEST(ReplayLinks, NameTheServersPageAndOnlyAReplaysName) {
  EXPECT_EQ(ReplayLink("ws://127.0.0.1:7373/", Name), "http://127.0.0.1:7373/#replay=" + Name);
  EXPECT_EQ(ReplayLink("wss://parvona.example.org/", "K" + Name), "https://parvona.example.org/#replay=K" + Name);
  EXPECT_EQ(ReplayLink("ws://[::1]:80/", Name), "http://[::1]/#replay=" + Name);
  // The name comes from the server: nothing else reaches a link or a terminal.
  EXPECT_EQ(ReplayLink("ws://127.0.0.1:7373/", "\x1b]0;hi\x07"), "");
  EXPECT_EQ(ReplayLink("ws://127.0.0.1:7373/", ""), "");
}

// Every game reports each confirmed tick's buttons, side 1's first, in order from tick 1: the
// buttons it stepped (its own hashes follow from them) and the server's replay's. A spectator
// from the room's start reports them all; one that came later starts where it came in.
TEST(ConfirmedButtons, AreTheOnesSteppedAndTheServersReplays) {
  TempDir dir("parvona-confirmed-buttons");
  Loopback net({}, MakeToySim, 31, dir.path);
  struct Seen {
    std::vector<std::pair<uint8_t, uint8_t>> buttons;  // tick 1 first
    uint32_t first = 0;
    bool inOrder = true;
  };
  std::map<int, Seen> seen;
  auto record = [&](int peer) {
    net.core(peer).onConfirmedButtons = [&seen, peer](uint32_t tick, uint8_t b1, uint8_t b2) {
      Seen& s = seen[peer];
      if (s.first == 0) s.first = tick;
      s.inOrder = s.inOrder && tick == s.first + s.buttons.size();
      s.buttons.emplace_back(b1, b2);
    };
  };
  Players players(33);
  const int host = net.AddClient(MakeToySim(), {30, 10});
  record(host);
  net.Run(200, std::ref(players));
  const std::string code = net.core(host).Code();
  auto watch = [&] {
    return net.AddClient(MakeToySim(), {10, 5}, [code](ClientCore& core, int64_t now) { core.Watch(code.c_str(), now); });
  };
  const int early = watch();
  record(early);
  const int guest = net.AddClient(MakeToySim(), {20, 10}, code);
  record(guest);
  net.Run(3000, std::ref(players));
  const int late = watch();
  record(late);
  net.Run(3000, std::ref(players));
  net.core(guest).Leave();
  net.Run(500, std::ref(players));

  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir.path)) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  const ReplayFile server = ReadReplayFile(files[0].string());
  ASSERT_GT(server.Ticks(), 400u);
  for (int peer : {host, guest, early, late}) {
    SCOPED_TRACE(peer == host ? "host" : peer == guest ? "guest" : peer == early ? "early spectator" : "late spectator");
    const Seen& s = seen[peer];
    EXPECT_TRUE(s.inOrder);
    EXPECT_EQ(s.first, peer == late ? s.first : 1u);
    ASSERT_GT(s.buttons.size(), 200u);
    // Stepped in order, they give the game's own confirmed hashes: these are the buttons it used.
    ToySim sim;
    for (uint32_t t = 1; t < s.first; ++t) sim.Advance(server.buttons1[t - 1], server.buttons2[t - 1], false);
    const auto& hashes = net.peer(peer).confirmed;
    ASSERT_EQ(hashes.size(), s.buttons.size());
    for (size_t k = 0; k < s.buttons.size(); ++k) {
      const uint32_t tick = s.first + static_cast<uint32_t>(k);
      sim.Advance(s.buttons[k].first, s.buttons[k].second, false);
      ASSERT_EQ(hashes[k].first, tick);
      ASSERT_EQ(sim.Hash(), hashes[k].second) << "tick " << tick;
      if (tick <= server.Ticks()) {
        ASSERT_EQ(s.buttons[k], std::make_pair(server.buttons1[tick - 1], server.buttons2[tick - 1])) << "tick " << tick;
      }
    }
  }
  EXPECT_GT(seen[late].first, 200u) << "the late spectator came in at about tick 300";
  // Each side's buttons changed in the room, so a swap of the sides would have shown.
  EXPECT_NE(server.buttons1, server.buttons2);
}

// What GET returned: the status, the headers (names in lower case) and the body.
struct HttpReply {
  int status = 0;
  std::map<std::string, std::string> headers;
  std::string body;
};

// A GET of `path` exactly as given (no client's cleaning of it), with `headers` ("Name: value"
// lines, each ending in \r\n), on a fresh connection; false when no whole answer came within 5 s.
// An answer without a length (a 304) ends where the server closes the connection.
bool HttpGet(int port, const std::string& path, HttpReply& reply, const std::string& headers = "") {
  reply = HttpReply{};
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string in;
  bool whole = false;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string request =
        "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers + "\r\n";
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
      const auto deadline = Clock::now() + std::chrono::seconds(5);
      while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char chunk[65536];
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n > 0) in.append(chunk, static_cast<size_t>(n));
        const size_t end = in.find("\r\n\r\n");
        const std::string head = end == std::string::npos ? "" : in.substr(0, end);
        std::smatch m;
        const bool sized = std::regex_search(head, m, std::regex("content-length: *([0-9]+)", std::regex::icase));
        if (sized && in.size() - end - 4 >= std::stoul(m[1].str())) {
          whole = true;
          break;
        }
        if (n <= 0) {
          whole = end != std::string::npos && !sized;
          break;
        }
      }
    }
  }
  close(fd);
  const size_t end = in.find("\r\n\r\n");
  if (!whole || end == std::string::npos) return false;
  std::istringstream head(in.substr(0, end));
  std::string line, version;
  std::getline(head, line);
  std::istringstream(line) >> version >> reply.status;
  while (std::getline(head, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    reply.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
  }
  reply.body = in.substr(end + 4);
  return true;
}

// The server serves a replay by its exact name and nothing else: not a path, not another file
// of the folder or beyond it, not a listing; a name it does not keep gets words that say so.
TEST(ServerReplays, AreServedByTheirExactNameOnly) {
  TempDir dir("parvona-replays-served");
  const std::string replays = dir.path + "/replays";
  fs::create_directories(replays);
  fs::create_directories(dir.path + "/site/replays");
  std::ofstream(dir.path + "/site/index.html") << "<p>the site</p>";
  std::ofstream(dir.path + "/site/replays/" + Name) << "the site's file";
  std::string bytes;
  for (int i = 0; i < 100000; ++i) bytes += static_cast<char>(i * 7919 % 251);  // a few chunks' worth
  std::ofstream(replays + "/" + Name + ".pvr", std::ios::binary) << bytes;
  std::ofstream(replays + "/K" + Name + ".pvr", std::ios::binary) << "shard";
  std::ofstream(replays + "/notes.txt") << "not a replay";
  std::ofstream(dir.path + "/secret.txt") << "secret";
  ServerProcess server;
  ASSERT_TRUE(server.Start(dir.path, {"--replays", replays, "--site", dir.path + "/site"})) << server.Log();

  HttpReply reply;
  ASSERT_TRUE(HttpGet(server.port, "/replays/" + Name, reply));
  EXPECT_EQ(reply.status, 200);
  EXPECT_TRUE(reply.body == bytes) << reply.body.size() << " bytes, not " << bytes.size();
  EXPECT_EQ(reply.headers["content-type"], "application/octet-stream");
  EXPECT_EQ(reply.headers["cache-control"], "no-store");
  EXPECT_EQ(reply.headers["access-control-allow-origin"], "*");
  ASSERT_TRUE(HttpGet(server.port, "/replays/K" + Name, reply));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "shard");

  const std::string refused[] = {
      "/replays/",
      "/replays",
      "/replays/" + Name + "?download=1",
      "/replays/" + Name + ".pvr",
      "/replays/abcdefghijklmnopqrstuvwxyz",
      "/replays/" + Name + "A",  // 27 whose first letter is a shard's: no such file
      "/replays/" + Name + "AB",
      "/replays/notes.txt",
      "/replays/notes",
      "/replays/../secret.txt",
      "/replays/%2e%2e/secret.txt",
      "/replays/%2E%2E%2Fsecret.txt",
      "/replays/..%2fsecret.txt",
      "/replays/" + Name.substr(0, 25) + "%2e",
      "/replays/ZZZZZZZZZZZZZZZZZZZZZZZZZZ",
  };
  for (const std::string& path : refused) {
    ASSERT_TRUE(HttpGet(server.port, path, reply)) << path;
    EXPECT_EQ(reply.status, 404) << path;
    EXPECT_EQ(reply.body.find("secret"), std::string::npos) << path;
    EXPECT_EQ(reply.body.find(bytes.substr(0, 64)), std::string::npos) << path;
  }
  ASSERT_TRUE(HttpGet(server.port, "/replays/ZZZZZZZZZZZZZZZZZZZZZZZZZZ", reply));
  EXPECT_EQ(reply.body, "no such replay: it was never made or is no longer kept\n");
  EXPECT_EQ(reply.headers["content-type"].rfind("text/plain", 0), 0u);
  // The site is served as before, beside the replays.
  ASSERT_TRUE(HttpGet(server.port, "/", reply));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "<p>the site</p>");
  EXPECT_EQ(server.Stop(), 0);

  // Without --replays there are none to serve, even where the site has a file of that path: the
  // path is the replays' whether the server keeps them or not.
  ASSERT_TRUE(server.Start(dir.path, {"--site", dir.path + "/site"}));
  ASSERT_TRUE(HttpGet(server.port, "/replays/" + Name, reply));
  EXPECT_EQ(reply.status, 404);
  EXPECT_EQ(reply.body, "no such replay: it was never made or is no longer kept\n");
  EXPECT_EQ(server.Stop(), 0);
}

// The site's files: their types (the manifest's and JSON's too), "no-cache" with an ETag that
// a browser sends back for a 304, NAME.gz in place of NAME for a browser that takes gzip (unless
// it is older than NAME), and nothing outside the site or hidden in it.
TEST(ServerSite, SendsTypesValidatorsAndGzippedFiles) {
  TempDir dir("parvona-site-served");
  const std::string site = dir.path + "/site";
  fs::create_directories(site);
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(site + "/" + name, std::ios::binary) << bytes;
  };
  write("index.html", "<p>the site</p>");
  write("index.html.gz", "index.html, gzipped");
  write("page.css", "p {}");
  write("page.css.gz", "an old build's page.css, gzipped");
  fs::last_write_time(site + "/page.css.gz", fs::last_write_time(site + "/page.css") - std::chrono::seconds(10));
  write("manifest.webmanifest", "{}");
  write("data.json", "[]");
  write("game.wasm", "wasm bytes");
  write("bundle.gz", "a bundle, gzipped");
  write("notes.xyz", "no type");
  write(".hidden.html", "hidden");
  std::ofstream(dir.path + "/secret.html") << "secret";
  ServerProcess server;
  ASSERT_TRUE(server.Start(dir.path, {"--site", site})) << server.Log();

  const std::string gzip = "Accept-Encoding: gzip, deflate, br\r\n";
  struct Case {
    std::string path, headers;
    int status;
    std::string type, encoding, body;  // encoding "-": no Content-Encoding
  };
  const Case cases[] = {
      {"/", "", 200, "text/html; charset=utf-8", "-", "<p>the site</p>"},
      {"/index.html", gzip, 200, "text/html; charset=utf-8", "gzip", "index.html, gzipped"},
      {"/", "Accept-Encoding: deflate, gzip;q=0\r\n", 200, "text/html; charset=utf-8", "-", "<p>the site</p>"},
      {"/page.css", gzip, 200, "text/css; charset=utf-8", "-", "p {}"},
      {"/manifest.webmanifest", "", 200, "application/manifest+json", "-", "{}"},
      {"/data.json", "", 200, "application/json", "-", "[]"},
      {"/game.wasm", "", 200, "application/wasm", "-", "wasm bytes"},
      {"/bundle.gz", gzip, 200, "application/gzip", "-", "a bundle, gzipped"},
      {"/notes.xyz", "", 415, "", "", ""},
      {"/missing.html", "", 404, "", "", ""},
      {"/.hidden.html", "", 404, "", "", ""},
      {"/../secret.html", "", 404, "", "", ""},
      {"/%2e%2e/secret.html", "", 404, "", "", ""},
      {"/..%2fsecret.html", "", 404, "", "", ""},
  };
  HttpReply reply;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + c.headers);
    ASSERT_TRUE(HttpGet(server.port, c.path, reply, c.headers));
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.body.find("secret"), std::string::npos);
    EXPECT_EQ(reply.body.find("hidden"), std::string::npos);
    if (c.status != 200) continue;
    EXPECT_EQ(reply.body, c.body);
    EXPECT_EQ(reply.headers["content-type"], c.type);
    EXPECT_EQ(reply.headers.count("content-encoding") ? reply.headers["content-encoding"] : "-", c.encoding);
    EXPECT_EQ(reply.headers["cache-control"], "no-cache");
    EXPECT_FALSE(reply.headers["etag"].empty());
    // What may come gzipped says so to caches between, whether it came so or not.
    EXPECT_EQ(reply.headers["vary"], c.type == "application/gzip" ? "" : "Accept-Encoding");
  }

  // The browser's copy is still good: a 304 without the body; each form has its own tag.
  ASSERT_TRUE(HttpGet(server.port, "/index.html", reply));
  const std::string plainTag = reply.headers["etag"];
  ASSERT_TRUE(HttpGet(server.port, "/index.html", reply, gzip));
  const std::string gzipTag = reply.headers["etag"];
  EXPECT_NE(plainTag, gzipTag);
  ASSERT_TRUE(HttpGet(server.port, "/index.html", reply, "If-None-Match: " + plainTag + "\r\n"));
  EXPECT_EQ(reply.status, 304);
  EXPECT_EQ(reply.body, "");
  EXPECT_EQ(reply.headers["etag"], plainTag);
  EXPECT_EQ(reply.headers["cache-control"], "no-cache");
  ASSERT_TRUE(HttpGet(server.port, "/index.html", reply, gzip + "If-None-Match: \"x\", " + gzipTag + "\r\n"));
  EXPECT_EQ(reply.status, 304);
  ASSERT_TRUE(HttpGet(server.port, "/index.html", reply, gzip + "If-None-Match: " + plainTag + "\r\n"));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "index.html, gzipped");
  // A new build's file: the old tag no longer matches.
  write("index.html", "<p>the next build</p>");
  ASSERT_TRUE(HttpGet(server.port, "/index.html", reply, "If-None-Match: " + plainTag + "\r\n"));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "<p>the next build</p>");
  EXPECT_NE(reply.headers["etag"], plainTag);
  EXPECT_EQ(server.Stop(), 0);
}

// The replay's name in a Start, read by a raw connection.
std::string StartName(RawWebSocket& socket) {
  std::vector<uint8_t> payload;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < deadline) {
    Message m;
    if (!socket.Receive(payload, 100) || ParseMessage(payload.data(), payload.size(), m) != ParseResult::Ok) continue;
    if (m.kind == Kind::Start) return std::string(reinterpret_cast<const char*>(m.payload), m.payloadSize);
    if (m.kind == Kind::End) break;
  }
  return "(no start)";
}

// Start names the replay only where the server also serves the site (its link opens a page of
// it); either way the room's replay is written, under a name nobody guesses.
TEST(ServerReplays, StartNamesTheReplayOnlyWhereTheSiteIsServed) {
  for (const bool site : {true, false}) {
    SCOPED_TRACE(site ? "with --site" : "without --site");
    TempDir dir(site ? "parvona-replays-named" : "parvona-replays-unnamed");
    const std::string replays = dir.path + "/replays";
    fs::create_directories(dir.path + "/site");
    std::vector<std::string> options{"--replays", replays};
    if (site) options.insert(options.end(), {"--site", dir.path + "/site"});
    ServerProcess server;
    ASSERT_TRUE(server.Start(dir.path, options));
    RawWebSocket host, guest;
    ASSERT_TRUE(host.Open(server.port, 0, "/ws/create"));
    ASSERT_TRUE(host.SendBinary(EncodeHello()) && host.SendBinary(EncodeCreate()));
    std::vector<uint8_t> payload;
    Message room;
    ASSERT_TRUE(WaitFor(5000, [&] {
      return host.Receive(payload, 50) && ParseMessage(payload.data(), payload.size(), room) == ParseResult::Ok &&
             room.kind == Kind::Room;
    }));
    const std::string code(room.code, RoomCodeLength);
    ASSERT_TRUE(guest.Open(server.port, 0, PathFor(Purpose::Join, code.c_str())));
    ASSERT_TRUE(guest.SendBinary(EncodeHello()) && guest.SendBinary(EncodeJoin(code.c_str())));
    const std::string hostName = StartName(host), guestName = StartName(guest);
    EXPECT_EQ(hostName, guestName);
    EXPECT_EQ(ValidReplayName(hostName), site) << hostName;
    if (!site) {
      EXPECT_EQ(hostName, "");
    }
    // Twenty ticks of buttons from each side, then the guest leaves: the room's replay is written.
    const uint8_t held1[20] = {1, 1, 2, 2, 4, 4, 5, 5, 6, 6, 0, 0, 1, 2, 3, 4, 5, 6, 7, 0};
    const uint8_t held2[20] = {2, 2, 2, 1, 1, 1, 4, 4, 4, 0, 0, 0, 7, 7, 7, 3, 3, 3, 6, 6};
    ASSERT_TRUE(host.SendBinary(EncodeInput(Kind::Input, 1, 1, held1, 20)));
    ASSERT_TRUE(guest.SendBinary(EncodeInput(Kind::Input, 2, 1, held2, 20)));
    ASSERT_TRUE(guest.SendBinary(EncodeBare(Kind::Bye)));
    std::smatch m;
    std::string log;  // what `m` points into
    const std::regex line("room " + code + " ended: .*, replay (\\S+)");
    ASSERT_TRUE(WaitFor(5000, [&] {
      log = server.Log();
      return std::regex_search(log, m, line);
    })) << server.Log();
    const fs::path path = m[1].str();
    EXPECT_EQ(path.parent_path(), fs::path(replays));
    EXPECT_EQ(path.extension(), ".pvr");
    EXPECT_TRUE(ValidReplayName(path.stem().string())) << path;
    host.Close();
    guest.Close();
    if (site) {
      EXPECT_EQ(path.stem().string(), hostName);
    }
    const ReplayFile file = ReadReplayFile(path.string());
    EXPECT_EQ(file.buttons1, std::vector<uint8_t>(held1, held1 + 20));
    EXPECT_EQ(file.buttons2, std::vector<uint8_t>(held2, held2 + 20));
    EXPECT_EQ(server.Stop(), 0);
  }
}

// One parvona-online without a display or keys: its own data folder, its output, its
// confirmed hashes, and buttons that play by themselves.
struct OnlinePlayer {
  pid_t pid = -1;
  std::string output, hashes, data;
  ~OnlinePlayer() {
    if (pid > 0) StopProcess(pid);
  }
  bool Start(const std::string& dir, const std::string& name, std::vector<std::string> args, int seed) {
    output = dir + "/" + name + ".out";
    hashes = dir + "/" + name + ".hashes";
    data = dir + "/" + name + "-data";
    std::vector<std::string> argv{PARVONA_ONLINE_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    // Ten times the game's clock: a few hundred ticks in a fraction of a second.
    argv.insert(argv.end(), {"--hashes", hashes, "--beat-us", "1000", "--test-buttons", std::to_string(seed)});
    pid = StartProcess(argv, PARVONA_SOURCE_DIR,
                       EnvironmentWith({"DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "XDG_DATA_HOME"},
                                       {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=" + data}),
                       output);
    return pid > 0;
  }
  std::string Output() const { return ReadFile(output); }
  size_t Confirmed() const {
    const std::string text = ReadFile(hashes);
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  }
  std::map<uint32_t, uint64_t> Hashes() const {
    std::map<uint32_t, uint64_t> byTick;
    std::istringstream in(ReadFile(hashes));
    uint32_t tick;
    std::string hash;
    while (in >> tick >> hash) byTick[tick] = std::stoull(hash, nullptr, 16);
    return byTick;
  }
  // Quits as a closed window does (SIGTERM is SDL's quit); its exit status.
  int Quit() {
    int status = -1;
    if (pid > 0 && (kill(pid, SIGTERM) != 0 || !WaitForExit(pid, 10000, &status))) {
      StopProcess(pid);
      status = -1;
    }
    pid = -1;
    return status;
  }
  // Where it said it saved its replay ("" when it did not, or said so more than once).
  std::string Saved() const {
    const std::string out = Output();
    std::smatch m;
    const std::regex saved("replay saved to (\\S+)\n");
    if (!std::regex_search(out, m, saved)) return "";
    const std::string path = m[1].str();
    return std::regex_search(m.suffix().first, out.cend(), saved) ? "" : path;
  }
};

// Two players' desktop programs play a room until the guest quits: the server's replay and both
// players' copies are written, each steps to its own final hash, and they are the same buttons.
// The guest sent its last buttons with its goodbye, so its copy is the start of the server's;
// the host may have confirmed a few ticks whose buttons of its own were still on their way
// (more than the server), or, under an input delay, not yet two it had sent (fewer).
TEST(ServerReplays, BothPlayersKeepTheServersRoom) {
  TempDir dir("parvona-replays-kept");
  const std::string replays = dir.path + "/replays";
  fs::create_directories(dir.path + "/site");
  std::ofstream(dir.path + "/site/index.html") << "<p>the site</p>";
  ServerProcess server;
  ASSERT_TRUE(server.Start(dir.path, {"--replays", replays, "--site", dir.path + "/site", "--max-messages-per-second",
                                      "3000"}));
  OnlinePlayer host, guest;
  ASSERT_TRUE(host.Start(dir.path, "host", {"--host", server.Url()}, 11));
  std::smatch m;
  std::string code;
  ASSERT_TRUE(WaitFor(20000, [&] {
    const std::string out = host.Output();
    if (std::regex_search(out, m, std::regex("room ([A-Z0-9]{6})\n"))) code = m[1].str();
    return !code.empty();
  })) << host.Output();
  ASSERT_TRUE(guest.Start(dir.path, "guest", {"--join", code, server.Url()}, 12));
  ASSERT_TRUE(WaitFor(60000, [&] { return host.Confirmed() >= 500 && guest.Confirmed() >= 500; }))
      << host.Output() << guest.Output() << server.Log();
  EXPECT_EQ(guest.Quit(), 0) << guest.Output();
  ASSERT_TRUE(WaitFor(10000, [&] { return !host.Saved().empty(); })) << host.Output();
  EXPECT_EQ(host.Quit(), 0) << host.Output();
  const std::string log = server.Log();
  ASSERT_TRUE(std::regex_search(
      log, m,
      std::regex("room " + code + " ended: the other player left; ([0-9]+) ticks, .*final hash ([0-9a-f]{16}), replay (\\S+)")))
      << log;
  const uint32_t serverTicks = static_cast<uint32_t>(std::stoul(m[1].str()));
  const uint64_t serverHash = std::stoull(m[2].str(), nullptr, 16);
  const std::string serverPath = m[3].str();
  const std::string name = fs::path(serverPath).stem().string();

  const ReplayFile room = ReadReplayFile(serverPath);
  EXPECT_EQ(room.Ticks(), serverTicks);
  EXPECT_EQ(room.finalHash, serverHash);
  EXPECT_EQ(WalkReplay(room, 0).finalHash, serverHash);
  std::set<uint8_t> kinds1(room.buttons1.begin(), room.buttons1.end());
  std::set<uint8_t> kinds2(room.buttons2.begin(), room.buttons2.end());
  EXPECT_GT(kinds1.size(), 3u) << "the host played no buttons";
  EXPECT_GT(kinds2.size(), 3u) << "the guest played no buttons";

  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  for (const OnlinePlayer* player : {&host, &guest}) {
    const bool isHost = player == &host;
    SCOPED_TRACE(isHost ? "host" : "guest");
    const std::string out = player->Output();
    // The server's link, from the name its Start carried.
    EXPECT_NE(out.find("replay http://127.0.0.1:" + std::to_string(server.port) + "/#replay=" + name + "\n"),
              std::string::npos)
        << out;
    const fs::path copyPath = player->Saved();
    ASSERT_FALSE(copyPath.empty()) << "not saved exactly once:\n" << out;
    EXPECT_EQ(copyPath.parent_path(), fs::path(player->data + "/parvona/replays"));
    EXPECT_TRUE(std::regex_match(copyPath.filename().string(), std::regex("[0-9]{8}T[0-9]{6}Z-" + code + "\\.pvr")))
        << copyPath;
    const ReplayFile copy = ReadReplayFile(copyPath.string());
    ASSERT_GE(copy.Ticks(), 500u);
    EXPECT_EQ(WalkReplay(copy, 0).finalHash, copy.finalHash);
    // The copy's last state is the one this game confirmed there.
    const auto hashes = player->Hashes();
    ASSERT_TRUE(hashes.count(copy.Ticks()));
    EXPECT_EQ(copy.finalHash, hashes.at(copy.Ticks()));
    if (isHost) {
      EXPECT_GE(copy.Ticks() + 2, serverTicks);
    } else {
      EXPECT_LE(copy.Ticks(), serverTicks);
    }
    const uint32_t common = std::min(copy.Ticks(), serverTicks);
    for (uint32_t t = 1; t <= common; ++t) {
      ASSERT_EQ(copy.buttons1[t - 1], room.buttons1[t - 1]) << "side 1, tick " << t;
      ASSERT_EQ(copy.buttons2[t - 1], room.buttons2[t - 1]) << "side 2, tick " << t;
    }
    std::vector<ReplayMark> copyMarks, serverMarks;
    for (const ReplayMark& mark : copy.marks) {
      if (mark.tick <= common) copyMarks.push_back(mark);
    }
    for (const ReplayMark& mark : room.marks) {
      if (mark.tick <= common) serverMarks.push_back(mark);
    }
    EXPECT_EQ(copyMarks.size(), serverMarks.size());
    EXPECT_LE(std::abs(copy.startUtc - room.startUtc), 5);
    EXPECT_LE(std::abs(copy.startUtc - now), 120);
  }

  // The server serves its replay by its name, byte for byte.
  HttpReply reply;
  ASSERT_TRUE(HttpGet(server.port, "/replays/" + name, reply));
  EXPECT_EQ(reply.status, 200);
  EXPECT_TRUE(reply.body == ReadFile(serverPath));
  EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
