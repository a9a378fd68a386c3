// The rollback core and the rooms together over the in-process network: agreement, rollbacks,
// stalls, repairs and the ends of a room.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "loopback.h"
#include "players.h"
#include "toy_sim.h"

namespace {

struct Room {
  Loopback net;
  int host, guest;
  Room(Loopback::Link hostLink, Loopback::Link guestLink, uint64_t seed, ServerLimits limits = {})
      : net(limits, MakeToySim, seed) {
    host = net.AddClient(MakeToySim(), hostLink);
    net.Run(300, [](int, uint32_t) { return uint8_t{0}; });
    guest = net.AddClient(MakeToySim(), guestLink, net.core(host).Code());
  }
  ToySim& sim(int peer) { return static_cast<ToySim&>(*net.peer(peer).sim); }
};

// Both clients confirmed the same hash for every tick both confirmed.
void ExpectSameConfirmed(Loopback& net, int a, int b) {
  const auto& ca = net.peer(a).confirmed;
  const auto& cb = net.peer(b).confirmed;
  size_t n = std::min(ca.size(), cb.size());
  ASSERT_GT(n, 100u);
  for (size_t i = 0; i < n; ++i) {
    ASSERT_EQ(ca[i].first, i + 1);
    ASSERT_EQ(cb[i].first, i + 1);
    ASSERT_EQ(ca[i].second, cb[i].second) << "tick " << i + 1;
  }
}

struct LinkCase {
  int delayMs, jitterMs;
};

class LinkTest : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkTest, BothClientsConfirmTheSameStatesAndTheServerAgrees) {
  LinkCase c = GetParam();
  Room room({c.delayMs, c.jitterMs}, {c.delayMs, c.jitterMs}, 7 + static_cast<uint64_t>(c.delayMs));
  Players players(11);
  room.net.Run(20000, std::ref(players));
  ClientCore& host = room.net.core(room.host);
  ClientCore& guest = room.net.core(room.guest);
  ASSERT_EQ(host.Phase(), ClientPhase::Playing);
  ASSERT_EQ(guest.Phase(), ClientPhase::Playing);
  EXPECT_GT(host.Tick(), 1500u);
  ExpectSameConfirmed(room.net, room.host, room.guest);
  // The server checked a hash every ten ticks and never had to send its state.
  EXPECT_EQ(host.Stats().stateLoads, 0);
  EXPECT_EQ(guest.Stats().stateLoads, 0);
  for (const std::string& line : room.net.logs) EXPECT_EQ(line.find("mismatch"), std::string::npos) << line;
  // The server's match ends were the clients' own.
  EXPECT_EQ(host.ServerResults().size(), 2u);
  ASSERT_GE(host.LocalResults().size(), host.ServerResults().size());
  for (size_t i = 0; i < host.ServerResults().size(); ++i) {
    EXPECT_EQ(host.LocalResults()[i].tick, host.ServerResults()[i].tick);
    EXPECT_EQ(host.LocalResults()[i].points1, host.ServerResults()[i].points1);
  }
  if (c.delayMs > 0) {
    EXPECT_GT(host.Stats().rollbacks, 0);
    EXPECT_GT(room.sim(room.host).replayed, 0);
  }
  EXPECT_EQ(host.Stats().stalls, 0);
}

INSTANTIATE_TEST_SUITE_P(Delays, LinkTest,
                         testing::Values(LinkCase{0, 0}, LinkCase{5, 2}, LinkCase{25, 10}, LinkCase{50, 15},
                                         LinkCase{100, 20}));

TEST(OnlineCore, InputDelayFollowsTheRoundTrip) {
  struct Case {
    int delayMs;
    int expected;
  };
  for (Case c : {Case{20, 0}, Case{50, 0}, Case{100, 1}, Case{150, 2}}) {
    Room room({c.delayMs, 0}, {c.delayMs, 0}, 3);
    Players players(5);
    room.net.Run(5000, std::ref(players));
    EXPECT_EQ(room.net.core(room.host).Stats().inputDelay, c.expected) << "one-way delay " << c.delayMs << " ms";
    ExpectSameConfirmed(room.net, room.host, room.guest);
  }
}

TEST(OnlineCore, NeverRunsMoreThanMaxTicksAheadOfTheOtherSide) {
  Room room({10, 0}, {10, 0}, 9);
  Players players(3);
  room.net.Run(2000, std::ref(players));
  room.net.peer(room.guest).frozen = true;  // a program that hangs: no beats, no messages
  room.net.Run(3000, std::ref(players));
  ClientCore& host = room.net.core(room.host);
  EXPECT_GE(host.Stats().stalls, 1);
  EXPECT_LE(host.Tick(), host.ConfirmedTick() + MaxTicksAhead);
  EXPECT_EQ(host.Phase(), ClientPhase::Playing);
  // The server takes the silent side for dropped, keeps its seat a while and tells the other,
  // then gives up on it.
  room.net.Run(DropSilenceMs, std::ref(players));
  EXPECT_GT(host.PeerDroppedSeconds(), 0);
  room.net.Run(ServerLimits{}.rejoinSeconds * 1000 + 1000, std::ref(players));
  EXPECT_EQ(host.Phase(), ClientPhase::Ended);
  EXPECT_EQ(host.ServerReason(), EndReason::PeerLeft);
  EXPECT_EQ(host.EndText(), "the other player left (dropped for 20 s)");
}

// A program that stops for a moment (a slow disk, a busy machine) comes back behind the other
// side, which stalled at the bound meanwhile: both must carry on from there.
TEST(OnlineCore, AClientBehindTheOtherSideCatchesUp) {
  Room room({10, 3}, {10, 3}, 37);
  Players players(41);
  room.net.Run(2000, std::ref(players));
  room.net.peer(room.guest).paused = true;
  room.net.Run(700, std::ref(players));
  room.net.peer(room.guest).paused = false;
  uint32_t hostBefore = room.net.core(room.host).Tick();
  room.net.Run(3000, std::ref(players));
  EXPECT_GT(room.net.core(room.host).Tick(), hostBefore + 200);
  EXPECT_GT(room.net.core(room.guest).ConfirmedTick(), hostBefore + 200);
  EXPECT_GE(room.net.core(room.host).Stats().stalls, 1);
  ExpectSameConfirmed(room.net, room.host, room.guest);
}

TEST(OnlineCore, AClientThatWentItsOwnWayGetsTheServersState) {
  Room room({20, 5}, {20, 5}, 13);
  Players players(17);
  room.sim(room.guest).divergeAt = 250;
  room.net.Run(6000, std::ref(players));
  ClientCore& guest = room.net.core(room.guest);
  EXPECT_EQ(guest.Stats().stateLoads, 1);
  EXPECT_EQ(room.net.core(room.host).Stats().stateLoads, 0);
  bool logged = std::any_of(room.net.logs.begin(), room.net.logs.end(),
                            [](const std::string& l) { return l.find("side 2 hash mismatch") != std::string::npos; });
  EXPECT_TRUE(logged);
  // From the repair on, both sides agree again.
  const auto& a = room.net.peer(room.host).confirmed;
  const auto& b = room.net.peer(room.guest).confirmed;
  size_t n = std::min(a.size(), b.size());
  ASSERT_GT(n, 500u);
  for (size_t i = n - 200; i < n; ++i) EXPECT_EQ(a[i].second, b[i].second) << "tick " << a[i].first;
}

TEST(OnlineCore, EachWayOfLosingTheOtherSideEndsClearly) {
  struct Case {
    const char* what;
    std::function<void(Room&)> act;
    ClientEnd end;
    EndReason reason;
  };
  const Case cases[] = {
      {"the other side leaves", [](Room& r) { r.net.core(r.guest).Leave(); }, ClientEnd::Server, EndReason::PeerLeft},
      {"the other side's connection drops", [](Room& r) { r.net.Disconnect(r.guest); }, ClientEnd::Server,
       EndReason::PeerLeft},
      {"the server shuts down", [](Room& r) { r.net.server().Shutdown(); }, ClientEnd::Server,
       EndReason::ServerShutdown},
  };
  for (const Case& c : cases) {
    Room room({15, 0}, {15, 0}, 21);
    Players players(23);
    room.net.Run(1000, std::ref(players));
    c.act(room);
    // Leave() queues a goodbye: let the clients send it. A dropped seat waits for its player.
    room.net.Run(1000 + ServerLimits{}.rejoinSeconds * 1000, std::ref(players));
    ClientCore& host = room.net.core(room.host);
    EXPECT_EQ(host.Phase(), ClientPhase::Ended) << c.what;
    EXPECT_EQ(host.End(), c.end) << c.what;
    EXPECT_EQ(host.ServerReason(), c.reason) << c.what;
    EXPECT_FALSE(host.EndText().empty()) << c.what;
    EXPECT_EQ(room.net.server().RoomCount(), 0u) << c.what;
  }
}

// A lossy link may take seconds to open (TCP retries a lost SYN after 1, 3 and 7 s): the
// first answer gets longer than a silence in play, and an end that says what happened.
TEST(OnlineCore, TheFirstAnswerMayTakeLongerThanASilenceInPlay) {
  Loopback net({}, MakeToySim, 43);
  int slow = net.AddClient(MakeToySim(), {3000, 0});
  int never = net.AddClient(MakeToySim(), {1000000, 0});
  auto none = [](int, uint32_t) { return uint8_t{0}; };
  net.Run(ServerSilenceMs + 3000, none);
  EXPECT_EQ(net.core(slow).Phase(), ClientPhase::Waiting) << net.core(slow).EndText();
  EXPECT_EQ(net.core(never).Phase(), ClientPhase::Connecting) << net.core(never).EndText();
  net.Run(FirstAnswerMs, none);
  EXPECT_EQ(net.core(never).End(), ClientEnd::ServerSilent);
  EXPECT_EQ(net.core(never).EndText(), "the server did not answer");
}

// A player whose server falls silent tries to come back on new connections, then gives up; a
// spectator, who holds no seat, ends at once.
TEST(OnlineCore, AServerThatFallsSilentEndsTheClient) {
  Room room({15, 0}, {15, 0}, 29);
  Players players(31);
  const int watcher = room.net.AddClient(MakeToySim(), {15, 0}, [&](ClientCore& core, int64_t now) {
    core.Watch(room.net.core(room.host).Code(), now);
  });
  room.net.Run(1000, std::ref(players));
  // The guest no longer hears anything: the server hangs, as far as it can tell.
  room.net.peer(room.guest).link.delayMs = 1000000;
  room.net.peer(watcher).link.delayMs = 1000000;
  room.net.Run(ServerSilenceMs + 1000, std::ref(players));
  EXPECT_EQ(room.net.core(watcher).End(), ClientEnd::ServerSilent);
  EXPECT_EQ(room.net.core(room.guest).Phase(), ClientPhase::Reconnecting);
  room.net.Run(GiveUpMs, std::ref(players));
  EXPECT_EQ(room.net.core(room.guest).End(), ClientEnd::ConnectionLost);
  EXPECT_EQ(room.net.core(room.guest).EndText(), "the connection to the server was lost");
  // An attempt every 250 ms for 5 s, then every second, each given up after a second.
  EXPECT_GE(room.net.peer(room.guest).connections, 20);
}

// Changed buttons leave on the beat that made them; unchanged ones wait for company, but never
// while the client itself waits for the other side.
TEST(OnlineCore, UnchangedButtonsWaitAndChangesGoAtOnce) {
  ToySim sim;
  ClientCore core(sim);
  core.Host(0);
  core.TakeOutgoing();
  std::vector<uint8_t> room = EncodeRoom(1, "ABCDEF"), start = EncodeBare(Kind::Start);
  core.Receive(room.data(), room.size(), 0);
  core.Receive(start.data(), start.size(), 0);
  ASSERT_EQ(core.Phase(), ClientPhase::Playing);
  int64_t now = 0;
  // The ticks of each Input message sent by one beat with these buttons (0: none sent).
  auto beat = [&](uint8_t buttons) {
    now += 10;
    core.Beat(buttons, now);
    std::vector<std::pair<uint32_t, int>> inputs;
    for (const auto& bytes : core.TakeOutgoing()) {
      Message m;
      if (ParseMessage(bytes.data(), bytes.size(), m) == ParseResult::Ok && m.kind == Kind::Input) {
        inputs.emplace_back(m.tick, m.count);
      }
    }
    return inputs;
  };
  using Sent = std::vector<std::pair<uint32_t, int>>;
  EXPECT_EQ(beat(ButtonLeft), (Sent{{1, 1}})) << "the first tick is news";
  for (int i = 2; i < 1 + InputHoldTicks; ++i) EXPECT_EQ(beat(ButtonLeft), Sent{}) << "tick " << i;
  EXPECT_EQ(beat(ButtonLeft), (Sent{{2, InputHoldTicks}})) << "held ticks go once enough have gathered";
  uint32_t next = 2 + InputHoldTicks;
  EXPECT_EQ(beat(ButtonLeft), Sent{});
  EXPECT_EQ(beat(ButtonJump), (Sent{{next, 2}})) << "a change takes the held ticks along";
  // No word from the other side: at the bound the client waits, and sends what it holds.
  Sent sent;
  for (int i = 0; i < MaxTicksAhead; ++i) {
    for (auto input : beat(ButtonJump)) sent.push_back(input);
  }
  ASSERT_EQ(core.Tick(), static_cast<uint32_t>(MaxTicksAhead));
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().first + static_cast<uint32_t>(sent.back().second) - 1, core.Tick());
}

}  // namespace
