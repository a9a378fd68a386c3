// The in-process network: seeded delays on each link, order kept, closes after the last message.
#include "loopback.h"

#include <algorithm>

Loopback::Loopback(const ServerLimits& limits, RoomServer::SimFactory makeSim, uint64_t seed, std::string replayDir)
    : server_(limits, *this, std::move(makeSim), std::move(replayDir), SeededRandom(seed)), random_(seed) {}

int64_t Loopback::Arrival(const Link& link, int64_t& last) {
  int64_t jitter = link.jitterMs > 0 ? static_cast<int64_t>(random_() % static_cast<uint64_t>(link.jitterMs + 1)) : 0;
  last = std::max(last, now_ + link.delayMs + jitter);
  return last;
}

int Loopback::AddClient(std::unique_ptr<NetSim> sim, Link link, const std::string& code) {
  auto p = std::make_unique<Peer>();
  p->id = nextId_++;
  p->link = link;
  p->sim = std::move(sim);
  p->core = std::make_unique<ClientCore>(*p->sim);
  Peer* raw = p.get();
  p->core->onConfirmed = [raw](uint32_t tick, uint64_t hash) { raw->confirmed.emplace_back(tick, hash); };
  server_.Opened(p->id, "peer" + std::to_string(p->id), now_);
  if (code.empty()) {
    p->core->Host(now_);
  } else {
    p->core->Join(code.c_str(), now_);
  }
  for (auto& m : p->core->TakeOutgoing()) p->up.emplace_back(Arrival(link, p->lastUp), std::move(m));
  peers_.push_back(std::move(p));
  return static_cast<int>(peers_.size()) - 1;
}

int Loopback::AddRaw(Link link) {
  auto p = std::make_unique<Peer>();
  p->id = nextId_++;
  p->link = link;
  server_.Opened(p->id, "raw" + std::to_string(p->id), now_);
  peers_.push_back(std::move(p));
  return static_cast<int>(peers_.size()) - 1;
}

void Loopback::SendRaw(int i, std::vector<uint8_t> message) {
  Peer& p = peer(i);
  p.up.emplace_back(Arrival(p.link, p.lastUp), std::move(message));
}

void Loopback::Disconnect(int i) {
  Peer& p = peer(i);
  p.up.clear();
  p.down.clear();
  if (!p.serverKnowsClosed) {
    p.serverKnowsClosed = true;
    server_.Closed(p.id);
  }
  if (p.core) p.core->TransportClosed();
  p.frozen = true;
}

Loopback::Peer* Loopback::Find(ConnId conn) {
  for (auto& p : peers_) {
    if (p->id == conn) return p.get();
  }
  return nullptr;
}

void Loopback::Send(ConnId conn, std::vector<uint8_t> message) {
  Peer* p = Find(conn);
  if (!p || p->closeAt >= 0 || p->serverKnowsClosed) return;
  p->down.emplace_back(Arrival(p->link, p->lastDown), std::move(message));
}

void Loopback::Close(ConnId conn) {
  Peer* p = Find(conn);
  if (p && p->closeAt < 0) p->closeAt = p->down.empty() ? now_ : p->down.back().first;
}

void Loopback::Deliver() {
  for (size_t i = 0; i < peers_.size(); ++i) {
    Peer& p = *peers_[i];
    while (!p.up.empty() && p.up.front().first <= now_ && !p.serverKnowsClosed) {
      std::vector<uint8_t> m = std::move(p.up.front().second);
      p.up.pop_front();
      server_.Received(p.id, m.data(), m.size(), now_);
    }
    while (!p.paused && !p.down.empty() && p.down.front().first <= now_) {
      std::vector<uint8_t> m = std::move(p.down.front().second);
      p.down.pop_front();
      if (p.frozen) continue;
      if (p.core) {
        p.core->Receive(m.data(), m.size(), now_);
      } else {
        p.received.push_back(std::move(m));
      }
    }
    if (p.closeAt >= 0 && p.closeAt <= now_ && p.down.empty() && !p.serverKnowsClosed) {
      p.serverKnowsClosed = true;
      p.up.clear();
      server_.Closed(p.id);
      if (p.core) p.core->TransportClosed();
    }
  }
}

void Loopback::Run(int64_t ms, const std::function<uint8_t(int, uint32_t)>& buttons) {
  for (int64_t end = now_ + ms; now_ < end;) {
    ++now_;
    Deliver();
    if (now_ % 10 == 0) {
      for (size_t i = 0; i < peers_.size(); ++i) {
        Peer& p = *peers_[i];
        if (!p.core || p.frozen || p.paused) continue;
        p.core->Beat(buttons(static_cast<int>(i), p.core->Tick() + 1), now_);
        for (auto& m : p.core->TakeOutgoing()) {
          if (!p.serverKnowsClosed) p.up.emplace_back(Arrival(p.link, p.lastUp), std::move(m));
        }
      }
    }
    if (now_ % 100 == 0) server_.Tick(now_);
  }
}
