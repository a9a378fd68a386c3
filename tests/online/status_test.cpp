// The court's status line through a room's life, over the in-process network: the code while
// the host waits, the round trip while playing, what ended the room and what the keys do then.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "net/loopback.h"
#include "net/toy_sim.h"
#include "online/status.h"

namespace {

uint8_t NoButtons(int, uint32_t) { return 0; }

TEST(StatusLine, FollowsTheRoomFromTheCodeToItsEnd) {
  Loopback net({}, MakeToySim, 7);
  const int host = net.AddClient(MakeToySim(), {20, 0});
  net.Run(300, NoButtons);
  const std::string code = net.core(host).Code();
  ASSERT_EQ(code.size(), 6u);
  EXPECT_EQ(StatusText(net.core(host), true), "room " + code + " - waiting for the other player");

  const int guest = net.AddClient(MakeToySim(), {20, 0}, code);
  EXPECT_EQ(StatusText(net.core(guest), false), "connecting");
  net.Run(3000, NoButtons);
  // Each side's link delays 20 ms each way: the round trip to the server is 40 ms, give or take
  // a beat of the clients' 10 ms clock.
  const std::regex playing("room " + code + " - (\\d+) ms");
  for (int peer : {host, guest}) {
    std::smatch m;
    const std::string text = StatusText(net.core(peer), peer == host);
    ASSERT_TRUE(std::regex_match(text, m, playing)) << text;
    EXPECT_GE(std::stoi(m[1].str()), 40) << text;
    EXPECT_LE(std::stoi(m[1].str()), 60) << text;
  }

  net.core(guest).Leave();
  net.Run(1000, NoButtons);
  EXPECT_EQ(StatusText(net.core(host), true), "the other player left - Esc quits, H hosts, Q quick");
}

// The new lines of a quick match, a spectator and a drop, each within the 52 characters the
// court shows.
TEST(StatusLine, SaysWhatAQuickMatchASpectatorAndADropAreDoing) {
  Loopback net({}, MakeToySim, 11);
  const int first = net.AddClient(MakeToySim(), {20, 0}, [](ClientCore& core, int64_t now) { core.Quick(now); });
  net.Run(300, NoButtons);
  std::vector<std::string> seen{StatusText(net.core(first), false)};
  EXPECT_EQ(seen.back(), "looking for a player");
  net.Run(LonelyMs, NoButtons);
  seen.push_back(StatusText(net.core(first), false));
  EXPECT_EQ(seen.back(), "nobody else is looking yet - still looking");
  const int second = net.AddClient(MakeToySim(), {20, 0}, [](ClientCore& core, int64_t now) { core.Quick(now); });
  net.Run(500, NoButtons);
  const std::string code = net.core(first).Code();
  const int watcher =
      net.AddClient(MakeToySim(), {20, 0}, [&](ClientCore& core, int64_t now) { core.Watch(code.c_str(), now); });
  net.Run(1000, NoButtons);
  seen.push_back(StatusText(net.core(watcher), false));
  EXPECT_EQ(seen.back(), "room " + code + " - watching");
  seen.push_back(StatusText(net.core(first), false));
  EXPECT_TRUE(std::regex_match(seen.back(), std::regex("room " + code + " - \\d+ ms - 1 watching"))) << seen.back();
  net.SetCut(second, Loopback::Peer::Cut::Refuse);
  net.Run(1500, NoButtons);
  seen.push_back(StatusText(net.core(second), false));
  EXPECT_EQ(seen.back(), "connection lost - reconnecting");
  seen.push_back(StatusText(net.core(first), false));
  EXPECT_TRUE(std::regex_match(seen.back(), std::regex("the other player's connection dropped - 1\\d s"))) << seen.back();
  for (const std::string& text : seen) EXPECT_LE(text.size(), 52u) << text;
}

}  // namespace
