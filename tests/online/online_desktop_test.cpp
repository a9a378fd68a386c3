// Two parvona-online programs, each in a private X server, through parvona-server on
// 127.0.0.1: a whole match by scripted keys, and the other player leaving mid-match.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/game_window.h"
#include "e2e/x_server.h"
#include "net/net_processes.h"
#include "support/child_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// Both programs run their clock ten times as fast: a whole match takes seconds, not minutes,
// and everything it checks is counted in ticks. The server takes their messages at that pace.
constexpr int BeatUs = 1000;
const std::vector<std::string> FastClock{"--beat-us", std::to_string(BeatUs)};

template <typename F>
bool WaitFor(int timeoutMs, F done) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// One parvona-online with its own X server, its output and its confirmed hashes.
struct Player {
  XServer x;
  pid_t pid = -1;
  Window window = 0;
  std::string output, hashes;

  ~Player() {
    if (pid > 0) StopProcess(pid);
  }
  void Start(const std::string& dir, const std::string& name, std::vector<std::string> args) {
    std::string error;
    ASSERT_TRUE(x.Start(dir + "/xvfb-" + name + ".log", &error)) << error;
    output = dir + "/" + name + ".out";
    hashes = dir + "/" + name + ".hashes";
    std::vector<std::string> argv{PARVONA_ONLINE_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.insert(argv.end(), {"--hashes", hashes});
    argv.insert(argv.end(), FastClock.begin(), FastClock.end());
    pid = StartProcess(argv, PARVONA_SOURCE_DIR,
                       EnvironmentWith({"DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER"},
                                       {"DISPLAY=" + x.name(), "SDL_AUDIODRIVER=dummy"}),
                       output);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitFor(20000, [&] { return (window = FindTopWindow(x.display())) != 0; }))
        << "no window; output: " << Output();
    FocusWindow(x.display(), window);
  }
  std::string Output() const { return ReadFile(output); }
  void Key(unsigned long keysym, bool press) { SendKey(x.display(), keysym, press); }
  void Tap(unsigned long keysym) {
    Key(keysym, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    Key(keysym, false);
  }
  bool Alive() const { return pid > 0 && kill(pid, 0) == 0; }
  // Every confirmed tick's hash, by tick.
  std::map<uint32_t, std::string> Hashes() const {
    std::map<uint32_t, std::string> byTick;
    std::istringstream in(ReadFile(hashes));
    uint32_t tick = 0;
    std::string hash;
    while (in >> tick >> hash) byTick[tick] = hash;
    return byTick;
  }
};

std::string RoomCode(const std::string& output) {
  std::smatch m;
  return std::regex_search(output, m, std::regex("room ([A-Z0-9]{6})\nlink (\\S+)\n")) ? m[1].str() : "";
}

// The server's closing line of a room: its ticks, matches, mismatches and final hash.
struct RoomEnd {
  bool found = false;
  std::string why;
  uint32_t ticks = 0;
  int matches = 0, mismatches = 0;
  std::string hash;
};

RoomEnd ParseRoomEnd(const std::string& log, const std::string& code) {
  RoomEnd end;
  std::smatch m;
  std::regex line(
      "room " + code +
      " ended: ([^;\n]+); (\\d+) ticks, (\\d+) matches, hash mismatches (\\d+)\\+(\\d+), final hash ([0-9a-f]+)");
  if (!std::regex_search(log, m, line)) return end;
  end.found = true;
  end.why = m[1].str();
  end.ticks = static_cast<uint32_t>(std::stoul(m[2].str()));
  end.matches = std::stoi(m[3].str());
  end.mismatches = std::stoi(m[4].str()) + std::stoi(m[5].str());
  end.hash = m[6].str();
  return end;
}

class OnlineDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Start(dir.path, {"--max-messages-per-second", "3000"})) << "parvona-server did not start";
    host.Start(dir.path, "host", {"--host", server.Url()});
    ASSERT_TRUE(WaitFor(10000, [&] { return !RoomCode(host.Output()).empty(); })) << host.Output();
    code = RoomCode(host.Output());
    // The link names the server: the guest needs nothing else.
    guest.Start(dir.path, "guest", {"--join", "http://127.0.0.1:" + std::to_string(server.port) + "/#" + code});
    ASSERT_TRUE(WaitFor(10000, [&] { return server.Log().find("room " + code + " joined") != std::string::npos; }))
        << server.Log();
  }
  void TearDown() override { server.Stop(); }

  TempDir dir{"parvona-online-desktop"};
  ServerProcess server;
  Player host, guest;
  std::string code;
};

// Both clients' confirmed hashes agree tick by tick, and with the server's last. When a player
// leaves, the room's End can reach the other side in the same read as the leaver's last buttons:
// a side that ran behind them stops short of the server's last tick, and so may both (`leaving`);
// they must then have come within the rollback window of it.
void ExpectHashesAgree(const Player& a, const Player& b, const RoomEnd& end, bool leaving = false) {
  const auto ha = a.Hashes(), hb = b.Hashes();
  ASSERT_FALSE(ha.empty());
  ASSERT_FALSE(hb.empty());
  int common = 0;
  for (const auto& [tick, hash] : ha) {
    // A client may confirm a tick or two past the server's last: the other side's buttons
    // reached it before its own reached the server, and then the room ended.
    if (tick > end.ticks) continue;
    auto other = hb.find(tick);
    if (other == hb.end()) continue;
    ++common;
    EXPECT_EQ(hash, other->second) << "tick " << tick;
  }
  EXPECT_GT(common, 100);
  auto last = ha.count(end.ticks) ? ha.find(end.ticks) : hb.find(end.ticks);
  if (leaving && !ha.count(end.ticks) && !hb.count(end.ticks)) {
    const uint32_t reached = std::max(ha.rbegin()->first, hb.rbegin()->first);
    // The client's rollback window (MaxTicksAhead in net/client_core.h, whose names Xlib's
    // macros would clash with here).
    constexpr uint32_t Window = 40;
    EXPECT_GE(reached + Window, end.ticks) << "the clients stopped far short of the server's last tick";
    return;
  }
  ASSERT_TRUE(last != hb.end() && last != ha.end()) << "neither client confirmed the server's last tick " << end.ticks;
  // The server prints its hash zero-padded, the clients' files may not: compare the numbers.
  EXPECT_EQ(std::stoull(last->second, nullptr, 16), std::stoull(end.hash, nullptr, 16))
      << last->second << " against " << end.hash;
}

// A player's keys as a function of time: walking one way then the other and jumping on
// their own rhythms, which ends every point (tried on the match itself at many phases).
struct KeyScript {
  unsigned long left, right, jump;
  int walkPeriod, jumpPeriod;  // in ticks
  bool heldLeft = false, heldRight = false, heldJump = false;
  void At(Player& p, int64_t tick) {
    const bool goLeft = (tick / walkPeriod) % 2 == 1, jumping = (tick / jumpPeriod) % 2 == 1;
    auto set = [&](unsigned long key, bool want, bool& held) {
      if (want != held) p.Key(key, want);
      held = want;
    };
    set(left, goLeft, heldLeft);
    set(right, !goLeft, heldRight);
    set(jump, jumping, heldJump);
  }
  void Release(Player& p) {
    if (heldLeft) p.Key(left, false);
    if (heldRight) p.Key(right, false);
    if (heldJump) p.Key(jump, false);
  }
};

TEST_F(OnlineDesktop, WholeMatchByScriptedKeysAgreesWithTheServer) {
  KeyScript hostKeys{XK_a, XK_d, XK_w, 131, 23}, guestKeys{XK_Left, XK_Right, XK_Up, 137, 28};
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::minutes(5);
  while (server.Log().find("room " + code + " match 1 over") == std::string::npos) {
    ASSERT_LT(Clock::now(), deadline) << "no match ended; server log:\n" << server.Log();
    ASSERT_TRUE(host.Alive() && guest.Alive());
    for (int i = 0; i < 10; ++i) {
      const int64_t tick = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count() / BeatUs;
      hostKeys.At(host, tick);
      guestKeys.At(guest, tick);
      std::this_thread::sleep_for(std::chrono::microseconds(BeatUs));
    }
  }
  hostKeys.Release(host);
  guestKeys.Release(guest);
  // Each side heard the match end where the server did.
  host.Tap(XK_Escape);
  ASSERT_TRUE(WaitFor(10000, [&] { return ParseRoomEnd(server.Log(), code).found; })) << server.Log();
  const RoomEnd end = ParseRoomEnd(server.Log(), code);
  EXPECT_EQ(end.matches, 1);
  EXPECT_EQ(end.mismatches, 0);
  int status = -1;
  EXPECT_TRUE(WaitForExit(host.pid, 10000, &status));
  host.pid = -1;
  EXPECT_EQ(status, 0) << host.Output();
  // The guest writes its last confirmed ticks as the server's last messages reach it: read its
  // hashes once it has heard the room end.
  EXPECT_TRUE(WaitFor(10000, [&] { return guest.Output().find("the other player left") != std::string::npos; }))
      << guest.Output();
  ExpectHashesAgree(host, guest, end);
}

TEST_F(OnlineDesktop, TheOtherPlayerLeavingMidMatchLeavesAUsableProgram) {
  guest.Key(XK_Left, true);
  // Some way into the match: both sides have confirmed a few hundred ticks (however loaded the
  // machine, which slows their clocks).
  ASSERT_TRUE(WaitFor(30000, [&] { return host.Hashes().size() > 300 && guest.Hashes().size() > 300; }))
      << host.Output() << guest.Output();
  guest.Key(XK_Left, false);
  guest.Tap(XK_Escape);
  ASSERT_TRUE(WaitFor(10000, [&] { return host.Output().find("the other player left") != std::string::npos; }))
      << host.Output() << "server log:\n"
      << server.Log();
  const RoomEnd end = ParseRoomEnd(server.Log(), code);
  ASSERT_TRUE(end.found) << server.Log();
  EXPECT_EQ(end.mismatches, 0);
  ExpectHashesAgree(host, guest, end, true);
  // The host's court stopped but the program answers: it hosts a new room.
  ASSERT_TRUE(host.Alive());
  host.Tap(XK_h);
  ASSERT_TRUE(WaitFor(10000, [&] {
    const std::string out = host.Output();
    return out.find("room ") != out.rfind("room ");
  })) << host.Output();
  host.Tap(XK_Escape);
  int status = -1;
  EXPECT_TRUE(WaitForExit(host.pid, 10000, &status));
  host.pid = -1;
  EXPECT_EQ(status, 0);
}

}  // namespace
