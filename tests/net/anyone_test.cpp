// Playing with anyone over the in-process network: quick matches, spectators, and a player who
// drops and comes back, each checked tick by tick against the players who stayed.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "loopback.h"
#include "players.h"
#include "toy_sim.h"

namespace {

uint8_t Still(int, uint32_t) { return 0; }

// Every tick `b` confirmed has the hash `a` confirmed for it (a confirms from tick 1 on).
void ExpectAgrees(Loopback& net, int a, int b, size_t atLeast) {
  std::map<uint32_t, uint64_t> reference(net.peer(a).confirmed.begin(), net.peer(a).confirmed.end());
  size_t compared = 0;
  for (const auto& [tick, hash] : net.peer(b).confirmed) {
    auto found = reference.find(tick);
    if (found == reference.end()) continue;
    ++compared;
    ASSERT_EQ(found->second, hash) << "tick " << tick;
  }
  EXPECT_GE(compared, atLeast);
}

void ExpectNoMismatch(const Loopback& net) {
  for (const std::string& line : net.logs) EXPECT_EQ(line.find("hash mismatch at"), std::string::npos) << line;
}

bool Logged(const Loopback& net, const std::string& text) {
  return std::any_of(net.logs.begin(), net.logs.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// The reason of the End a raw connection got, or 0.
int EndReasonOf(Loopback::Peer& p) {
  for (const auto& bytes : p.received) {
    Message m;
    if (ParseMessage(bytes.data(), bytes.size(), m) == ParseResult::Ok && m.kind == Kind::End) {
      return static_cast<int>(m.reason);
    }
  }
  return 0;
}

auto QuickStart = [](ClientCore& core, int64_t now) { core.Quick(now); };

// A room as players make it: the host, then a guest with its code, on links alike.
struct Pair {
  int host, guest;
  std::string code;
};
Pair HostAndGuest(Loopback& net, Loopback::Link link) {
  Pair p;
  p.host = net.AddClient(MakeToySim(), link);
  net.Run(200, Still);
  p.code = net.core(p.host).Code();
  p.guest = net.AddClient(MakeToySim(), link, p.code);
  return p;
}

// A bare connection that asks for a seat of room `code` with `secret`, given half a second.
int RawRejoin(Loopback& net, const std::string& code, const uint8_t* secret, Players& players) {
  const int peer = net.AddRaw(PathFor(Purpose::Rejoin, code.c_str()));
  net.SendRaw(peer, EncodeHello());
  net.SendRaw(peer, EncodeRejoin(code.c_str(), secret));
  net.Run(500, std::ref(players));
  return peer;
}

}  // namespace

// Four players ask for a quick match, the first two and the last two a second apart: two rooms,
// the earlier of each pair hosting, each playing within a second of its second request and
// agreeing tick by tick. One who gives up waiting leaves no trace: the next player waits alone.
TEST(QuickMatch, PairsPlayersFirstComeFirstServedAndACancelLeavesNoTrace) {
  Loopback net({}, MakeToySim, 3);
  Players players(5);
  std::vector<int> ids;
  std::vector<int64_t> asked;
  for (int i = 0; i < 4; ++i) {
    asked.push_back(net.now());
    ids.push_back(net.AddClient(MakeToySim(), {20, 5}, QuickStart));
    net.Run(i == 1 ? 1000 : 300, std::ref(players));
  }
  net.Run(100, std::ref(players));
  for (int pair = 0; pair < 2; ++pair) {
    ClientCore& first = net.core(ids[pair * 2]);
    ClientCore& second = net.core(ids[pair * 2 + 1]);
    EXPECT_EQ(first.Side(), 1) << pair;
    EXPECT_EQ(second.Side(), 2) << pair;
    EXPECT_STREQ(first.Code(), second.Code()) << pair;
    EXPECT_EQ(first.Phase(), ClientPhase::Playing) << pair;
    // Within a second of the second request (300 ms passed since it; both are playing).
    EXPECT_EQ(second.Phase(), ClientPhase::Playing) << pair;
  }
  EXPECT_STRNE(net.core(ids[0]).Code(), net.core(ids[2]).Code());
  EXPECT_EQ(net.server().RoomCount(), 2u);

  const int quitter = net.AddClient(MakeToySim(), {20, 5}, QuickStart);
  net.Run(200, std::ref(players));
  EXPECT_TRUE(net.core(quitter).Queued());
  EXPECT_EQ(net.server().QueueLength(), 1u);
  net.core(quitter).Leave();
  net.Run(200, std::ref(players));
  EXPECT_EQ(net.server().QueueLength(), 0u);
  const int alone = net.AddClient(MakeToySim(), {20, 5}, QuickStart);
  net.Run(LonelyMs + 500, std::ref(players));
  EXPECT_TRUE(net.core(alone).Queued()) << "it was not paired with the one who left";
  EXPECT_GE(net.core(alone).QueuedMs(), LonelyMs);

  for (int pair = 0; pair < 2; ++pair) ExpectAgrees(net, ids[pair * 2], ids[pair * 2 + 1], 2000);
  ExpectNoMismatch(net);
  EXPECT_GE(net.core(ids[0]).ServerResults().size(), 1u) << "a whole match";
}

// Waiting players hold a room's place: the queue cannot outgrow the server's room limit.
TEST(QuickMatch, WaitingPlayersCountAgainstTheRoomLimit) {
  ServerLimits limits;
  limits.maxRooms = 2;
  Loopback net(limits, MakeToySim, 9);
  const int host = net.AddClient(MakeToySim(), {5, 0});
  const int waiting = net.AddClient(MakeToySim(), {5, 0}, QuickStart);
  net.Run(100, Still);
  const int refused = net.AddClient(MakeToySim(), {5, 0});
  net.Run(100, Still);
  EXPECT_EQ(net.core(host).Phase(), ClientPhase::Waiting);
  EXPECT_TRUE(net.core(waiting).Queued());
  EXPECT_EQ(net.core(refused).ServerReason(), EndReason::TooManyRooms);
}

// Spectators come at any time: near the start and late. Every tick they step hashes as the
// players' (which the server checks), about WatchLagTicks behind; the players see how many
// watch. A spectator's buttons end its watching, not the match; a full room or no room refuses.
TEST(Spectators, StepTheServersTicksFromWhenTheyComeAndTheirButtonsAreRefused) {
  ServerLimits limits;
  limits.maxSpectators = 2;
  Loopback net(limits, MakeToySim, 11);
  Players players(13);
  const auto [host, guest, code] = HostAndGuest(net, {15, 3});
  auto watch = [&](const std::string& which) {
    return net.AddClient(MakeToySim(), {25, 5}, [which](ClientCore& core, int64_t now) { core.Watch(which.c_str(), now); });
  };
  net.Run(500, std::ref(players));
  const int early = watch(code);
  net.Run(8000, std::ref(players));
  const int late = watch(code);
  net.Run(1000, std::ref(players));
  EXPECT_EQ(net.core(host).Watching(), 2);
  EXPECT_EQ(net.core(guest).Watching(), 2);
  const int third = watch(code);
  const int nowhere = watch("ZZZZZZ");
  // A spectator sending buttons, by hand.
  net.Run(500, std::ref(players));
  EXPECT_EQ(net.core(third).ServerReason(), EndReason::RoomFull);
  EXPECT_EQ(net.core(nowhere).ServerReason(), EndReason::NoSuchRoom);
  const int rogue = net.AddRaw(PathFor(Purpose::Watch, code.c_str()));
  ASSERT_EQ(net.core(early).Phase(), ClientPhase::Playing);
  net.core(early).Leave();  // makes room for the rogue
  net.Run(300, std::ref(players));
  net.SendRaw(rogue, EncodeHello());
  net.SendRaw(rogue, EncodeWatch(code.c_str()));
  net.Run(300, std::ref(players));
  const uint8_t jump[1] = {ButtonJump};
  net.SendRaw(rogue, EncodeInput(Kind::Input, 1, 1, jump, 1));
  net.Run(3000, std::ref(players));
  EXPECT_EQ(EndReasonOf(net.peer(rogue)), static_cast<int>(EndReason::Spectator));
  EXPECT_EQ(net.core(host).Phase(), ClientPhase::Playing);
  EXPECT_EQ(net.core(late).Phase(), ClientPhase::Playing);
  EXPECT_EQ(net.core(host).Watching(), 1);

  ExpectAgrees(net, host, guest, 1000);
  ExpectAgrees(net, host, early, 800);
  ExpectAgrees(net, host, late, 300);
  // The late one started far into the match, from the server's state, not from tick 1.
  EXPECT_GT(net.peer(late).confirmed.front().first, 800u);
  // About WatchLagTicks behind the players.
  const int64_t lag = static_cast<int64_t>(net.core(host).ConfirmedTick()) - net.core(late).Tick();
  EXPECT_GE(lag, WatchLagTicks - 2);
  EXPECT_LE(lag, 4 * WatchLagTicks);
  ExpectNoMismatch(net);
}

// A player's link is cut for about 5 s mid-match (the ends fall at several points of the retry
// cycle), once refusing connections, once losing every packet: it comes back by itself, the
// match goes on where the server was, and every confirmed tick agrees. With 50 ms each way, play
// goes on within a second of the link coming back while the client tries every 250 ms; a link
// back just after that (a refused drop is noticed at once, so its 5 s end there) waits for the
// next of the tries a second apart.
TEST(Rejoin, ADroppedPlayerComesBackAndTheMatchGoesOn) {
  int64_t slowest = 0;
  for (int run = 0; run < 8; ++run) {
    const auto cut = run % 2 == 0 ? Loopback::Peer::Cut::Refuse : Loopback::Peer::Cut::Silent;
    const int later = 70 * (run / 2);  // ms the cut lasts beyond 5 s
    const std::string what = std::string(run % 2 == 0 ? "refused" : "silent") + " +" + std::to_string(later) + " ms";
    Loopback net({}, MakeToySim, 17);
    Players players(19);
    const auto [host, guest, code] = HostAndGuest(net, {50, 0});
    net.Run(4000, std::ref(players));
    net.SetCut(guest, cut);
    net.Run(DropSilenceMs + 500, std::ref(players));
    EXPECT_EQ(net.core(guest).Phase(), ClientPhase::Reconnecting) << what;
    EXPECT_GT(net.core(host).PeerDroppedSeconds(), 0) << what;
    net.Run(5000 - DropSilenceMs - 500 + later, std::ref(players));
    net.SetCut(guest, Loopback::Peer::Cut::None);
    const int64_t back = net.now();
    while (net.core(guest).Phase() != ClientPhase::Playing && net.now() - back < 5000) net.Run(10, std::ref(players));
    const int64_t tookMs = net.now() - back;
    const bool tryingFast = cut == Loopback::Peer::Cut::Silent || later == 0;
    EXPECT_LE(tookMs, tryingFast ? 1000 : RetrySlowMs + 3 * 100) << what;
    slowest = std::max(slowest, tookMs);
    std::printf("%s cut: playing again %lld ms after the link came back\n", what.c_str(), static_cast<long long>(tookMs));
    net.Run(15000, std::ref(players));
    EXPECT_EQ(net.core(host).Phase(), ClientPhase::Playing) << what;
    EXPECT_EQ(net.core(host).PeerDroppedSeconds(), -1) << what;
    EXPECT_EQ(net.core(guest).Reconnects(), 1) << what;
    EXPECT_GT(net.core(guest).ConfirmedTick(), 1500u) << what;
    ExpectAgrees(net, host, guest, 1500);
    ExpectNoMismatch(net);
    EXPECT_TRUE(Logged(net, "side 2 came back")) << what;
  }
  std::printf("the slowest return: %lld ms\n", static_cast<long long>(slowest));
}

// A return whose answer never reached its player (the try given up, its connection gone before
// the new secret came): the secret it presented takes the seat once more, and is spent for good
// once buttons come on the connection that holds the seat.
TEST(Rejoin, AReturnWhoseAnswerWasLostCanBeMadeAgainWithTheSameSecret) {
  Loopback net({}, MakeToySim, 31);
  Players players(37);
  const auto [host, guest, code] = HostAndGuest(net, {10, 0});
  net.Run(2000, std::ref(players));
  uint8_t secret[SecretLength];
  std::copy(net.core(guest).Secret(), net.core(guest).Secret() + SecretLength, secret);
  net.Disconnect(guest);
  net.Run(1000, std::ref(players));

  const int lost = RawRejoin(net, code, secret, players);
  bool seated = false;
  for (const auto& bytes : net.peer(lost).received) {
    Message m;
    seated |= ParseMessage(bytes.data(), bytes.size(), m) == ParseResult::Ok && m.kind == Kind::Room && m.side == 2;
  }
  ASSERT_TRUE(seated) << "the first return was not answered with the seat";
  net.Disconnect(lost);
  net.Run(500, std::ref(players));

  const int back = net.AddClient(MakeToySim(), {10, 0}, [&](ClientCore& core, int64_t now) {
    core.Rejoin(code.c_str(), secret, now);
  });
  net.Run(3000, std::ref(players));
  ASSERT_EQ(net.core(back).Phase(), ClientPhase::Playing) << net.core(back).EndText();
  EXPECT_EQ(net.core(back).Side(), 2);
  ExpectAgrees(net, host, back, 200);

  const int late = RawRejoin(net, code, secret, players);
  EXPECT_EQ(EndReasonOf(net.peer(late)), static_cast<int>(EndReason::BadSecret));
  EXPECT_EQ(net.core(back).Phase(), ClientPhase::Playing);
  EXPECT_EQ(net.core(host).Phase(), ClientPhase::Playing);
  ExpectNoMismatch(net);

  // The same with the client itself: for a while after the link comes back, each answer takes
  // longer than a try waits (700 ms each way); once it is quick again, the guest plays on.
  Loopback slow({}, MakeToySim, 41);
  Players slowPlayers(43);
  const auto [slowHost, slowGuest, slowCode] = HostAndGuest(slow, {10, 0});
  slow.Run(2000, std::ref(slowPlayers));
  slow.SetCut(slowGuest, Loopback::Peer::Cut::Refuse);
  slow.Run(DropSilenceMs + 500, std::ref(slowPlayers));
  ASSERT_EQ(slow.core(slowGuest).Phase(), ClientPhase::Reconnecting);
  slow.peer(slowGuest).link.delayMs = 700;
  slow.SetCut(slowGuest, Loopback::Peer::Cut::None);
  slow.Run(3000, std::ref(slowPlayers));
  slow.peer(slowGuest).link.delayMs = 10;
  slow.Run(5000, std::ref(slowPlayers));
  EXPECT_EQ(slow.core(slowGuest).Phase(), ClientPhase::Playing) << slow.core(slowGuest).EndText();
  EXPECT_EQ(slow.core(slowHost).Phase(), ClientPhase::Playing) << slow.core(slowHost).EndText();
  ExpectAgrees(slow, slowHost, slowGuest, 500);
  ExpectNoMismatch(slow);
}

// A secret that is not the seat's changes nothing (and counts as a wrong guess), nor does one
// already used; a reloaded page comes back with the secret alone; a drop longer than the server
// keeps the seat ends the room with the reason.
TEST(Rejoin, AForgedSecretChangesNothingAndTheSeatIsKeptOnlySoLong) {
  ServerLimits limits;
  limits.rejoinSeconds = 5;
  Loopback net(limits, MakeToySim, 23);
  Players players(29);
  const auto [host, guest, code] = HostAndGuest(net, {10, 0});
  net.Run(2000, std::ref(players));
  ASSERT_TRUE(net.core(guest).HasSecret());
  uint8_t forged[SecretLength];
  std::copy(net.core(guest).Secret(), net.core(guest).Secret() + SecretLength, forged);
  forged[0] ^= 1;
  const int forger = RawRejoin(net, code, forged, players);
  EXPECT_EQ(EndReasonOf(net.peer(forger)), static_cast<int>(EndReason::BadSecret));
  EXPECT_EQ(net.core(host).Phase(), ClientPhase::Playing);
  EXPECT_EQ(net.core(guest).Phase(), ClientPhase::Playing);

  // The guest's program goes away; a new one (a reloaded page) comes back with the secret.
  uint8_t secret[SecretLength];
  std::copy(net.core(guest).Secret(), net.core(guest).Secret() + SecretLength, secret);
  net.Disconnect(guest);
  net.Run(2000, std::ref(players));
  const int reloaded = net.AddClient(MakeToySim(), {10, 0}, [&](ClientCore& core, int64_t now) {
    core.Rejoin(code.c_str(), secret, now);
  });
  net.Run(3000, std::ref(players));
  EXPECT_EQ(net.core(reloaded).Phase(), ClientPhase::Playing);
  EXPECT_EQ(net.core(reloaded).Side(), 2);
  ExpectAgrees(net, host, reloaded, 200);
  // The old secret no longer holds the seat: each return gets a new one, and the used one is
  // refused like a forged one, with the room playing on.
  EXPECT_FALSE(std::equal(secret, secret + SecretLength, net.core(reloaded).Secret()));
  const int replayer = RawRejoin(net, code, secret, players);
  EXPECT_EQ(EndReasonOf(net.peer(replayer)), static_cast<int>(EndReason::BadSecret));
  EXPECT_EQ(net.core(reloaded).Phase(), ClientPhase::Playing);

  net.Disconnect(reloaded);
  net.Run(limits.rejoinSeconds * 1000 + 1000, std::ref(players));
  EXPECT_EQ(net.core(host).Phase(), ClientPhase::Ended);
  EXPECT_EQ(net.core(host).EndText(), "the other player left (dropped for 5 s)");
  EXPECT_EQ(net.server().RoomCount(), 0u);
  ExpectNoMismatch(net);
}
