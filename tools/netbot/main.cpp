// parvona-netbot: headless online clients for tests and benchmarks. Each room is a host and a
// guest in this process, each on its own WebSocket connection, each with the rollback core and
// the game's match, playing by a seeded rule (or, light, replaying a match recorded at start);
// at the end one line of figures per client and one of timings for them all.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "client/ws_client.h"
#include "light_sim.h"
#include "links.h"
#include "net/client_core.h"
#include "net/match_sim.h"
#include "policy.h"

namespace {

const char* const Usage =
    "usage: parvona-netbot --server URL [--guest-server URL] [--rooms N] [--matches N] [--seconds N]\n"
    "                      [--speed K] [--seed N] [--hashes DIR] [--leave-at TICK] [--spectators N]\n"
    "                      [--light N]\n"
    "  plays N rooms (two clients each) against the server at URL (ws://HOST:PORT/); the guests\n"
    "  connect to --guest-server when given. A room ends when both clients have seen N matches\n"
    "  end, after SECONDS, or (--leave-at) when the host leaves at that tick. --speed K runs the\n"
    "  clients' clock K times as fast. --hashes writes every confirmed tick's hash per client\n  into "
    "DIR/CODE-sideN.txt (a spectator's: CODE-watchK.txt). --spectators N watches each room with\n"
    "  N more clients once it plays. On SIGTERM or SIGINT each host leaves as soon as its room\n"
    "  plays, as at the end of SECONDS.\n"
    "  --light N: light clients for a benchmark of many rooms. N matches are played ahead with the\n"
    "  step at start (the rule's buttons for both sides, the step's hashes and match ends) and the\n"
    "  rooms take them in turn: each client sends its side's recorded buttons and the recorded\n"
    "  hashes through the same rollback core, without stepping the match. The server sees the\n"
    "  same messages as from stepping clients with those buttons. A confirmed tick whose hash is\n"
    "  not the record's (a client that left it) fails the run. Light clients speak ws:// to a\n"
    "  numeric IPv4 address only, on plain sockets.\n";

struct Options {
  std::string server, guestServer, hashes;
  long rooms = 1, matches = 1, seconds = 600, speed = 1, seed = 1, leaveAt = 0, spectators = 0, light = 0;
};

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string name = argv[i], value = argv[i + 1];
    char* end = nullptr;
    long n = std::strtol(value.c_str(), &end, 10);
    bool number = !value.empty() && *end == '\0' && n >= 0;
    if (name == "--server") {
      o.server = value;
    } else if (name == "--guest-server") {
      o.guestServer = value;
    } else if (name == "--hashes") {
      o.hashes = value;
    } else if (number && name == "--rooms" && n >= 1) {
      o.rooms = n;
    } else if (number && name == "--matches") {
      o.matches = n;
    } else if (number && name == "--seconds" && n >= 1) {
      o.seconds = n;
    } else if (number && name == "--speed" && n >= 1 && n <= 20) {
      o.speed = n;
    } else if (number && name == "--seed") {
      o.seed = n;
    } else if (number && name == "--leave-at") {
      o.leaveAt = n;
    } else if (number && name == "--spectators" && n <= 64) {
      o.spectators = n;
    } else if (number && name == "--light" && n >= 1 && n <= 64) {
      o.light = n;
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && !o.server.empty();
}

volatile sig_atomic_t stopRequested = 0;

// Latencies in tenths of a millisecond up to a second, for percentiles.
struct Histogram {
  std::vector<int64_t> counts = std::vector<int64_t>(10001);
  int64_t total = 0;
  void Add(int64_t tenths) {
    ++counts[static_cast<size_t>(std::clamp<int64_t>(tenths, 0, 10000))];
    ++total;
  }
  double Percentile(double p) const {
    int64_t want = static_cast<int64_t>(p * static_cast<double>(total)), seen = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
      seen += counts[i];
      if (seen > want) return static_cast<double>(i) / 10.0;
    }
    return 1000.0;
  }
};

struct Client {
  int room = 0, side = 0;  // side 0: a spectator
  int watcher = 0;         // a spectator's number in its room
  // The match behind the core: the game's own, or a light client's record.
  std::unique_ptr<MatchSim> match;
  std::unique_ptr<LightSim> light;
  std::unique_ptr<ClientCore> core;
  std::unique_ptr<BotPolicy> policy;
  BotLink* conn = nullptr;
  std::string url;            // the server it plays on
  Client* other = nullptr;
  int64_t phaseUs = 0;       // where in the 10 ms its beats fall
  int64_t periods = 0;       // its 10 ms periods run so far
  int64_t beatUs[256] = {};  // when the buttons of a tick were made, by tick
  int64_t sentUs[256] = {};  // when they went to the kernel, by tick
  std::vector<std::pair<uint32_t, uint64_t>> confirmed;
  bool keepHashes = false;
  bool left = false;
  int64_t offRecord = 0;  // a light client's confirmed ticks whose hash is not the record's
};

int Percentile(const std::vector<int64_t>& counts, double p) {
  int64_t total = 0;
  for (int64_t c : counts) total += c;
  int64_t want = static_cast<int64_t>(p * static_cast<double>(total)), seen = 0;
  for (size_t i = 0; i < counts.size(); ++i) {
    seen += counts[i];
    if (seen > want) return static_cast<int>(i);
  }
  return 0;
}

void Report(const Client& c, double seconds, const Histogram& relay) {
  const ClientStats& s = c.core->Stats();
  // Percentiles over the rollbacks (how many ticks each stepped again).
  const std::vector<int64_t>& depths = s.rollbackDepths;
  std::printf(
      "client room=%d side=%d code=%s ticks=%" PRId64 " confirmed=%u rollbacks=%" PRId64
      " depth_p50=%d depth_p95=%d depth_max=%d stalls=%" PRId64 " stall_ticks=%" PRId64 " sync_waits=%" PRId64
      " correction_player=%.1f correction_ball=%.1f state_loads=%" PRId64 " reconnects=%d"
      " input_delay_max=%d rtt_ms=%d up_Bps=%.0f down_Bps=%.0f up_msgs=%.1f down_msgs=%.1f matches=%zu local_matches=%zu relay_p50_ms=%.1f"
      " relay_p99_ms=%.1f end=\"%s\"\n",
      c.room, c.side, c.core->Code(), s.ticks, c.core->ConfirmedTick(), s.rollbacks, Percentile(depths, 0.5),
      Percentile(depths, 0.95),
      [&] {
        int top = 0;
        for (size_t i = 1; i < s.rollbackDepths.size(); ++i) {
          if (s.rollbackDepths[i]) top = static_cast<int>(i);
        }
        return top;
      }(),
      s.stalls, s.stallTicks, s.syncWaits, static_cast<double>(s.maxCorrectionPlayer),
      static_cast<double>(s.maxCorrectionBall), s.stateLoads, c.core->Reconnects(), s.maxInputDelay, s.rttMs,
      static_cast<double>(c.conn->WireSent()) / seconds, static_cast<double>(c.conn->WireReceived()) / seconds,
      static_cast<double>(s.messagesSent) / seconds, static_cast<double>(s.messagesReceived) / seconds,
      c.core->ServerResults().size(), c.core->LocalResults().size(), relay.Percentile(0.5), relay.Percentile(0.99),
      c.core->EndText().c_str());
}

bool WriteHashes(const Options& o, const Client& c) {
  std::string path = o.hashes + "/" + c.core->Code() +
                     (c.side == 0 ? "-watch" + std::to_string(c.watcher) : "-side" + std::to_string(c.side)) + ".txt";
  std::ofstream out(path);
  for (const auto& [tick, hash] : c.confirmed) out << tick << ' ' << std::hex << hash << std::dec << '\n';
  for (const MatchResult& r : c.core->ServerResults()) {
    out << "server-over " << r.tick << ' ' << int{r.points1} << ' ' << int{r.points2} << '\n';
  }
  for (const MatchResult& r : c.core->LocalResults()) {
    out << "local-over " << r.tick << ' ' << int{r.points1} << ' ' << int{r.points2} << '\n';
  }
  return static_cast<bool>(out);
}

// A thousand clients need more sockets than a shell's usual soft limit of 1024 files.
void RaiseFileLimit(long files) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= static_cast<rlim_t>(files)) return;
  limit.rlim_cur = std::min(limit.rlim_max, static_cast<rlim_t>(files));
  setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    std::fputs(Usage, stderr);
    return 2;
  }
  if (o.guestServer.empty()) o.guestServer = o.server;
  // A test that is done with its bystanders ends them early, cleanly, and still reads their verdict.
  struct sigaction stop {};
  stop.sa_handler = [](int) { stopRequested = 1; };
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);
  RaiseFileLimit(2 * o.rooms + 64);  // before the context, which sizes its tables by the limit
  // Light clients speak WebSocket on plain sockets: libwebsockets polls the socket and reads the
  // kernel's random source for every frame it sends, two system calls a message that the server
  // never sees (a sixth of the bot's time at 500 rooms).
  std::unique_ptr<BotLinks> links = o.light > 0 ? MakePlainLinks() : MakeLwsLinks();
  if (!links->Ready()) {
    std::fprintf(stderr, "parvona-netbot: the WebSocket client did not start\n");
    return 1;
  }
  std::vector<std::unique_ptr<Client>> clients;
  // relay: from the sender's socket to the receiver (the server, both kernels, this process's
  // reading); sendLag: from the beat that made the buttons to the socket (this process's own
  // loop); wakeLate: how late the loop woke.
  Histogram relay, sendLag, wakeLate;
  // Timings count from the moment every room plays: a thousand connections opening at once
  // are the start-up's cost, not the rooms'.
  bool steady = false;
  const int64_t startUs = SteadyMicros();
  auto nowMs = [&] { return (SteadyMicros() - startUs) / 1000; };
  auto connect = [&](Client& c, const std::string& url) {
    std::string error;
    c.url = url;
    if (c.conn) c.conn->Close();
    c.conn = links->Connect(ConnectionUrl(url, c.core->Path()), error);
    if (!c.conn) {
      std::fprintf(stderr, "parvona-netbot: %s\n", error.c_str());
      std::exit(1);
    }
    c.conn->onMessage = [&c, &relay, &steady, &nowMs](const uint8_t* data, size_t size) {
      // The other client's buttons: how long they took from its send to here.
      if (size >= 7 && data[0] == static_cast<uint8_t>(Kind::PeerInput) && c.other) {
        uint32_t last = (data[2] | data[3] << 8 | data[4] << 16 | static_cast<uint32_t>(data[5]) << 24) + data[6] - 1u;
        int64_t sent = c.other->sentUs[last % 256];
        if (sent > 0 && steady) relay.Add((SteadyMicros() - sent) / 100);
      }
      // A light client checks a state the server sends against its record at that tick.
      const bool carriesState =
          size >= 5 && (data[0] == static_cast<uint8_t>(Kind::State) || data[0] == static_cast<uint8_t>(Kind::Resume));
      if (c.light && carriesState) {
        c.light->ExpectState(data[1] | data[2] << 8 | data[3] << 16 | static_cast<uint32_t>(data[4]) << 24);
      }
      c.core->Receive(data, size, nowMs());
    };
    c.conn->onWrite = [&c, &sendLag, &steady](const uint8_t* data, size_t size) {
      if (size >= 7 && data[0] == static_cast<uint8_t>(Kind::Input)) {
        uint32_t last = (data[2] | data[3] << 8 | data[4] << 16 | static_cast<uint32_t>(data[5]) << 24) + data[6] - 1u;
        int64_t now = SteadyMicros();
        c.sentUs[last % 256] = now;
        if (c.beatUs[last % 256] > 0 && steady) sendLag.Add((now - c.beatUs[last % 256]) / 100);
      }
    };
  };
  // Light clients' matches, played once here with the step: room r replays record r % N.
  std::vector<RecordedMatch> records;
  if (o.light > 0) {
    // Long enough for the slowest end: SECONDS, the rooms' 5 s to end, up to ten beats at once.
    const auto ticks = static_cast<uint32_t>((o.seconds + 6) * 100 * o.speed + 10 * o.speed);
    const int64_t recordStartUs = SteadyMicros();
    for (long k = 0; k < o.light; ++k) {
      const auto seed = static_cast<uint64_t>(o.seed * 1000 + k * 2);
      records.push_back(RecordMatch(seed + 1, seed + 2, ticks));
    }
    std::fprintf(stderr, "parvona-netbot: %ld matches of %u ticks recorded for the light clients in %.1f s\n", o.light,
                 ticks, static_cast<double>(SteadyMicros() - recordStartUs) / 1e6);
  }
  auto newClient = [&](long room, int side, long watcher) {
    auto c = std::make_unique<Client>();
    c->room = static_cast<int>(room);
    c->side = side;
    c->watcher = static_cast<int>(watcher);
    Client* raw = c.get();
    const RecordedMatch* record = o.light > 0 ? &records[static_cast<size_t>(room % o.light)] : nullptr;
    if (record) {
      c->light = std::make_unique<LightSim>(*record);
      c->core = std::make_unique<ClientCore>(*c->light);
    } else {
      c->match = std::make_unique<MatchSim>();
      c->core = std::make_unique<ClientCore>(*c->match);
      c->policy = std::make_unique<BotPolicy>(side == 0 ? 1 : side,
                                              side == 0 ? 0 : static_cast<uint64_t>(o.seed * 1000 + room * 2 + side));
    }
    c->keepHashes = !o.hashes.empty();
    c->core->onConfirmed = [raw, record](uint32_t tick, uint64_t hash) {
      if (raw->keepHashes) raw->confirmed.emplace_back(tick, hash);
      if (record && (tick > record->Ticks() || hash != record->hashes[tick])) ++raw->offRecord;
    };
    return c;
  };
  for (long r = 0; r < o.rooms; ++r) {
    for (int side = 1; side <= 2; ++side) clients.push_back(newClient(r, side, 0));
  }
  // Spectators come after every player, so that players keep their places (room r: 2r, 2r+1).
  for (long r = 0; r < o.rooms; ++r) {
    for (long k = 0; k < o.spectators; ++k) {
      clients.push_back(newClient(r, 0, k));
      clients.back()->other = clients[static_cast<size_t>(r) * 2].get();
    }
  }
  // Players' clocks are not in step: the clients' beats are spread evenly over the 10 ms,
  // as a crowd of real players' would be, rather than all falling at once.
  const int64_t periodUs = 10000;
  for (size_t i = 0; i < clients.size(); ++i) {
    clients[i]->phaseUs = static_cast<int64_t>(i) * periodUs / static_cast<int64_t>(clients.size());
  }
  for (long r = 0; r < o.rooms; ++r) {
    Client& host = *clients[static_cast<size_t>(r) * 2];
    Client& guest = *clients[static_cast<size_t>(r) * 2 + 1];
    host.other = &guest;
    guest.other = &host;
    host.core->Host(nowMs());
    connect(host, o.server);
  }
  // Wakes every millisecond for the clients whose beat is due; a faster clock runs its beats in
  // groups, so their buttons share a message.
  const int64_t wakeUs = 1000;
  int64_t wakes = 0;
  const int64_t endUs = startUs + o.seconds * 1000000;
  bool failed = false;
  for (;;) {
    int64_t wakeAt = startUs + ++wakes * wakeUs;
    links->RunUntil(wakeAt, wakeUs - 1);  // up to a millisecond late, rather than spinning
    int64_t now = SteadyMicros();
    // One reading of the clock for the whole round: a thousand more a millisecond would cost
    // more than a light client's beat.
    const int64_t roundMs = (now - startUs) / 1000;
    if (steady) wakeLate.Add((now - wakeAt) / 100);
    wakes = std::max(wakes, (now - startUs) / wakeUs);
    bool running = false, allPlaying = true;
    int visited = 0;
    int64_t servedUs = now;
    for (auto& cp : clients) {
      Client& c = *cp;
      allPlaying = allPlaying && c.core->Phase() == ClientPhase::Playing;
      // Each player's machine reads its socket at once; this one process takes the messages
      // in between its players' beats, so none waits for a whole round of a thousand clients,
      // nor more than a tenth of a millisecond (the timings' grain) when it can help it.
      if (++visited % 32 == 0) {
        const int64_t at = SteadyMicros();
        if (at - servedUs >= 100) {
          links->ServeReady();
          servedUs = at;
        }
      }
      if (!c.conn) {
        // The guest connects once its host knows the room's code, spectators once it plays.
        if (c.side == 2 && c.other->core->Phase() == ClientPhase::Waiting) {
          c.core->Join(c.other->core->Code(), roundMs);
          connect(c, o.guestServer);
        }
        if (c.side == 0 && c.other->core->Phase() == ClientPhase::Playing) {
          c.core->Watch(c.other->core->Code(), roundMs);
          connect(c, o.server);
        }
        if (c.other->core->Phase() != ClientPhase::Ended) running = true;
        continue;
      }
      if (c.conn->Closed()) c.core->TransportClosed();
      if (c.conn->Open()) c.core->TransportOpened();
      // A dropped connection comes back on the core's schedule.
      if (c.core->Reconnect(roundMs)) connect(c, c.url);
      int64_t periodsNow = std::max<int64_t>(0, now - startUs - c.phaseUs) / periodUs;
      int64_t due = std::min<int64_t>(periodsNow - c.periods, 10) * o.speed;
      c.periods = periodsNow;
      for (int64_t k = 0; k < due && c.core->Phase() != ClientPhase::Ended; ++k) {
        // A light client holds what its record holds for the tick these buttons will go to.
        uint8_t buttons =
            c.light ? c.light->Buttons(c.side, c.core->Tick() + 1 + static_cast<uint32_t>(c.core->Stats().inputDelay))
                    : c.policy->Buttons(c.match->State());
        uint32_t before = c.core->Tick();
        c.core->Beat(buttons, roundMs);
        if (c.core->Tick() != before)
          c.beatUs[(c.core->Tick() + static_cast<uint32_t>(c.core->Stats().inputDelay)) % 256] = now;
      }
      // Done once both clients have heard the server end the matches and have confirmed those
      // ends themselves: the server's word can come a message before the buttons that confirm.
      auto saw = [&](const Client& k) {
        return static_cast<long>(std::min(k.core->ServerResults().size(), k.core->LocalResults().size())) >=
               o.matches;
      };
      bool done = o.matches > 0 && saw(c) && saw(*c.other);
      bool leaveNow = o.leaveAt > 0 && c.side == 1 && c.core->Tick() >= static_cast<uint32_t>(o.leaveAt);
      const bool timeUp = now >= endUs || stopRequested;
      if (c.side == 1 && !c.left && c.core->Phase() == ClientPhase::Playing && (done || leaveNow || timeUp)) {
        c.left = true;
        c.core->Leave();
      }
      for (auto& m : c.core->TakeOutgoing()) c.conn->Send(std::move(m));
      if (c.core->Phase() != ClientPhase::Ended) running = true;
    }
    if (!running) break;
    steady = allPlaying;
    if (now >= endUs + 5000000) {
      std::fprintf(stderr, "parvona-netbot: the rooms did not end in time\n");
      failed = true;
      break;
    }
  }
  // Let the goodbyes go out.
  links->RunUntil(SteadyMicros() + 200000, 0);
  double seconds = static_cast<double>(SteadyMicros() - startUs) / 1e6;
  int64_t offRecord = 0;
  for (auto& cp : clients) {
    Client& c = *cp;
    if (!c.conn) {
      std::printf("client room=%d side=%d never connected\n", c.room, c.side);
      failed = true;
      continue;
    }
    Report(c, seconds, relay);
    // A clean end: the host left, the guest heard that it did.
    bool clean =
        c.side == 1 ? c.left : c.core->End() == ClientEnd::Server && c.core->ServerReason() == EndReason::PeerLeft;
    if (!clean) failed = true;
    offRecord += c.offRecord;
    if (!o.hashes.empty() && !WriteHashes(o, c)) {
      std::fprintf(stderr, "parvona-netbot: cannot write the hashes into %s\n", o.hashes.c_str());
      failed = true;
    }
  }
  if (offRecord > 0) {
    std::fprintf(stderr, "parvona-netbot: light clients confirmed %" PRId64 " ticks whose hash is not their record's\n",
                 offRecord);
    failed = true;
  }
  std::printf("bot rooms=%ld mode=%s off_record=%" PRId64
              " relay_p50_ms=%.1f relay_p99_ms=%.1f relay_p999_ms=%.1f send_lag_p50_ms=%.1f send_lag_p99_ms=%.1f"
              " wake_late_p50_ms=%.1f wake_late_p99_ms=%.1f\n",
              o.rooms, o.light > 0 ? "light" : "step", offRecord, relay.Percentile(0.5), relay.Percentile(0.99),
              relay.Percentile(0.999), sendLag.Percentile(0.5), sendLag.Percentile(0.99), wakeLate.Percentile(0.5),
              wakeLate.Percentile(0.99));
  std::fflush(stdout);
  return failed ? 1 : 0;
}
