// The in-process network: seeded delays on each link, order kept, closes after the last message.
#include "loopback.h"

#include <algorithm>

// Simulates every link on one millisecond clock, without sockets or threads. Run moves the clock
// and calls Deliver, which hands due messages from each peer's `up` queue to the server and from
// `down` to its client. Clients' outgoing messages enter `up` on their beats, while the server
// answers through Send and Close, which fill `down` and set `closeAt`. All links draw jitter from
// one seeded generator, so adding a peer or a message shifts the delays that follow.
Loopback::Loopback(const ServerLimits& limits, RoomServer::SimFactory makeSim, uint64_t seed, std::string replayDir)
    : server_(limits, *this, std::move(makeSim), std::move(replayDir), SeededRandom(seed)), random_(seed) {}

int64_t Loopback::Arrival(const Link& link, int64_t& last) {
  int64_t jitter = link.jitterMs > 0 ? static_cast<int64_t>(random_() % static_cast<uint64_t>(link.jitterMs + 1)) : 0;
  // A message never arrives before the one ahead of it. With a delay of 10, one sent at 100 with
  // jitter 3 is due at 113; one sent at 101 with jitter 0 would be due at 111 and is held to 113.
  last = std::max(last, now_ + link.delayMs + jitter);
  return last;
}

int Loopback::AddClient(std::unique_ptr<NetSim> sim, Link link, const std::string& code) {
  return AddClient(std::move(sim), link, [code](ClientCore& core, int64_t now) {
    if (code.empty()) {
      core.Host(now);
    } else {
      core.Join(code.c_str(), now);
    }
  });
}

int Loopback::AddClient(std::unique_ptr<NetSim> sim, Link link,
                        const std::function<void(ClientCore&, int64_t)>& start) {
  auto p = std::make_unique<Peer>();
  p->id = nextId_++;
  p->link = link;
  p->sim = std::move(sim);
  p->core = std::make_unique<ClientCore>(*p->sim);
  // The callback may keep this pointer: growing peers_ moves the unique_ptrs, not the Peer they
  // own.
  Peer* raw = p.get();
  p->core->onConfirmed = [raw](uint32_t tick, uint64_t hash) { raw->confirmed.emplace_back(tick, hash); };
  // Runs before Opened, which is given the path the core holds afterwards.
  start(*p->core, now_);
  server_.Opened(p->id, "peer" + std::to_string(p->id), p->core->Path(), now_);
  for (auto& m : p->core->TakeOutgoing()) p->up.emplace_back(Arrival(link, p->lastUp), std::move(m));
  peers_.push_back(std::move(p));
  return static_cast<int>(peers_.size()) - 1;
}

int Loopback::AddRaw(Link link, const std::string& path) {
  auto p = std::make_unique<Peer>();
  p->id = nextId_++;
  p->link = link;
  server_.Opened(p->id, "raw" + std::to_string(p->id), path, now_);
  peers_.push_back(std::move(p));
  return static_cast<int>(peers_.size()) - 1;
}

void Loopback::SendRaw(int i, std::vector<uint8_t> message) {
  Peer& p = peer(i);
  p.up.emplace_back(Arrival(p.link, p.lastUp), std::move(message));
}

void Loopback::Disconnect(int i) {
  Peer& p = peer(i);
  // Messages still in flight are lost with the connection, in both directions.
  p.up.clear();
  p.down.clear();
  if (!p.serverKnowsClosed) {
    p.serverKnowsClosed = true;
    server_.Closed(p.id, now_);
  }
  if (p.core) p.core->TransportClosed();
  p.frozen = true;
}

void Loopback::SetCut(int i, Peer::Cut cut) {
  Peer& p = peer(i);
  p.cut = cut;
  // Healing only lets messages pass again. A connection that Refuse closed comes back when the
  // core asks for it through Reconnect.
  if (cut == Peer::Cut::None) return;
  p.up.clear();
  p.down.clear();
  if (cut == Peer::Cut::Refuse && !p.serverKnowsClosed) {
    p.serverKnowsClosed = true;
    server_.Closed(p.id, now_);
    if (p.core) p.core->TransportClosed();
  }
}

// The core asked for a new connection: the old one is given up, the new one opened (or refused).
void Loopback::Reopen(Peer& p) {
  if (!p.serverKnowsClosed) server_.Closed(p.id, now_);
  p.up.clear();
  p.down.clear();
  // A close still pending for the old connection would otherwise end the new one, and Send would
  // drop everything until then.
  p.closeAt = -1;
  // With a fresh id, a late Send or Close for the old connection finds no peer and does nothing.
  p.id = nextId_++;
  ++p.connections;
  if (p.cut == Peer::Cut::Refuse) {
    p.serverKnowsClosed = true;
    p.core->TransportClosed();
    return;
  }
  p.serverKnowsClosed = false;
  server_.Opened(p.id, "peer" + std::to_string(p.id), p.core->Path(), now_);
  // Across a silent cut the handshake never completes.
  if (p.cut == Peer::Cut::None) p.core->TransportOpened();
}

Loopback::Peer* Loopback::Find(ConnId conn) {
  for (auto& p : peers_) {
    if (p->id == conn) return p.get();
  }
  return nullptr;
}

void Loopback::Send(ConnId conn, std::vector<uint8_t> message) {
  Peer* p = Find(conn);
  if (!p || p->closeAt >= 0 || p->serverKnowsClosed || p->cut != Peer::Cut::None) return;
  p->down.emplace_back(Arrival(p->link, p->lastDown), std::move(message));
}

void Loopback::Close(ConnId conn) {
  Peer* p = Find(conn);
  // The close falls due with the last queued message: with messages due at 120 and 135, closeAt is
  // 135. Send queues nothing after that, and a second Close changes nothing.
  if (p && p->closeAt < 0) p->closeAt = p->down.empty() ? now_ : p->down.back().first;
}

void Loopback::Deliver() {
  for (size_t i = 0; i < peers_.size(); ++i) {
    Peer& p = *peers_[i];
    // Going first lets a reply on a link without delay reach this same peer in this same pass.
    while (!p.up.empty() && p.up.front().first <= now_ && !p.serverKnowsClosed) {
      std::vector<uint8_t> m = std::move(p.up.front().second);
      p.up.pop_front();
      server_.Received(p.id, m.data(), m.size(), now_);
    }
    while (!p.paused && !p.down.empty() && p.down.front().first <= now_) {
      std::vector<uint8_t> m = std::move(p.down.front().second);
      p.down.pop_front();
      // A frozen peer's messages are thrown away rather than kept, so `down` still drains and a
      // pending close can complete.
      if (p.frozen) continue;
      if (p.core) {
        p.core->Receive(m.data(), m.size(), now_);
      } else {
        p.received.push_back(std::move(m));
      }
    }
    // A paused peer can hold messages past closeAt, so the time alone is not enough.
    if (p.closeAt >= 0 && p.closeAt <= now_ && p.down.empty() && !p.serverKnowsClosed) {
      p.serverKnowsClosed = true;
      p.up.clear();
      server_.Closed(p.id, now_);
      // Across a silent cut the client hears nothing of it.
      if (p.core && p.cut == Peer::Cut::None) p.core->TransportClosed();
    }
  }
}

void Loopback::Run(int64_t ms, const std::function<uint8_t(int, uint32_t)>& buttons) {
  // Run(300) from 0 makes 300 deliveries, 30 rounds of beats and 3 server ticks. The rounds follow
  // the absolute clock, so two runs of 150 give the same.
  for (int64_t end = now_ + ms; now_ < end;) {
    ++now_;
    Deliver();
    if (now_ % 10 == 0) {
      for (size_t i = 0; i < peers_.size(); ++i) {
        Peer& p = *peers_[i];
        if (!p.core || p.frozen || p.paused) continue;
        p.core->Beat(buttons(static_cast<int>(i), p.core->Tick() + 1), now_);
        // Comes before TakeOutgoing, so what the core has queued travels on the new connection.
        if (p.core->Reconnect(now_)) Reopen(p);
        for (auto& m : p.core->TakeOutgoing()) {
          // Messages are taken from the core even when the link cannot carry them, so they are
          // lost instead of piling up for later.
          if (!p.serverKnowsClosed && p.cut == Peer::Cut::None) p.up.emplace_back(Arrival(p.link, p.lastUp), std::move(m));
        }
      }
    }
    if (now_ % 100 == 0) server_.Tick(now_);
  }
}
