// Rooms: create and join by code, relay each side's buttons, step the match on confirmed
// buttons, check the clients' hashes, keep the score and the replay.
#include "server/room_server.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <random>

#include "server/replay.h"

namespace {

constexpr int HashRing = 256;

std::string Hex(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, value);
  return text;
}

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

}  // namespace

struct RoomServer::Conn {
  ConnId id;
  std::string peer;
  enum class Stage { New, Greeted, InRoom, Gone } stage = Stage::New;
  Room* room = nullptr;
  int side = 0;
  int64_t lastMs = 0;
  int64_t windowStartMs = 0;
  int windowMessages = 0;
};

struct Room {
  std::string code;
  ConnId conn[PlayersPerRoom] = {0, 0};
  bool started = false;
  int64_t createdMs = 0;
  std::unique_ptr<NetSim> sim;
  uint32_t tick = 0;                             // the server's state is the one after this tick
  uint32_t lastInput[PlayersPerRoom] = {};       // each side's buttons are known up to this tick
  std::vector<uint8_t> pending[PlayersPerRoom];  // buttons for ticks tick+1 ... lastInput
  uint64_t hashes[HashRing] = {};
  int mismatches[PlayersPerRoom] = {};
  int matches = 0;
  Replay replay;
};

RandomSource SeededRandom(uint64_t seed) {
  return [generator = std::mt19937_64(seed)]() mutable { return generator(); };
}

RoomServer::RoomServer(const ServerLimits& limits, ServerOutput& out, SimFactory makeSim, std::string replayDir,
                       RandomSource random)
    : limits_(limits),
      out_(out),
      makeSim_(std::move(makeSim)),
      replayDir_(std::move(replayDir)),
      random_(std::move(random)) {}

RoomServer::~RoomServer() = default;

std::string RoomServer::NewCode() {
  const size_t letters = std::strlen(RoomCodeAlphabet);
  for (;;) {
    std::string code;
    for (int i = 0; i < RoomCodeLength; ++i) code += RoomCodeAlphabet[random_() % letters];
    if (!rooms_.count(code)) return code;
  }
}

void RoomServer::Opened(ConnId conn, const std::string& peer, int64_t nowMs) {
  auto c = std::make_unique<Conn>();
  c->id = conn;
  c->peer = peer;
  c->lastMs = c->windowStartMs = nowMs;
  conns_[conn] = std::move(c);
}

void RoomServer::Drop(Conn& c, EndReason reason, const std::string& text) {
  if (c.stage == Conn::Stage::Gone) return;
  out_.Log("connection " + c.peer + " closed: " + text);
  out_.Send(c.id, EncodeEnd(reason, text));
  out_.Close(c.id);
  Room* room = c.room;
  c.stage = Conn::Stage::Gone;
  c.room = nullptr;
  if (room) {
    EndRoom(*room, reason == EndReason::Idle ? EndReason::PeerUnresponsive : EndReason::PeerLeft,
            std::string(reason == EndReason::Idle ? "the other player stopped answering" : "the other player left") +
                " (" + text + ")",
            c.id);
  }
}

void RoomServer::Refuse(ConnId conn, EndReason reason, const std::string& text) {
  auto found = conns_.find(conn);
  if (found != conns_.end()) Drop(*found->second, reason, text);
}

void RoomServer::Closed(ConnId conn) {
  auto found = conns_.find(conn);
  if (found == conns_.end()) return;
  Conn& c = *found->second;
  if (c.room) {
    Room* room = c.room;
    c.room = nullptr;
    EndRoom(*room, EndReason::PeerLeft, "the other player left", conn);
  }
  conns_.erase(found);
}

void RoomServer::Received(ConnId conn, const uint8_t* data, size_t size, int64_t nowMs) {
  auto found = conns_.find(conn);
  if (found == conns_.end()) return;
  Conn& c = *found->second;
  if (c.stage == Conn::Stage::Gone) return;
  c.lastMs = nowMs;
  if (nowMs - c.windowStartMs >= 1000) {
    c.windowStartMs = nowMs;
    c.windowMessages = 0;
  }
  if (++c.windowMessages > limits_.maxMessagesPerSecond) {
    Drop(c, EndReason::Flood, "more than " + std::to_string(limits_.maxMessagesPerSecond) + " messages in a second");
    return;
  }
  if (size > limits_.maxMessageBytes) {
    Drop(c, EndReason::TooLarge,
         "a message of " + std::to_string(size) + " bytes (the limit is " + std::to_string(limits_.maxMessageBytes) +
             ")");
    return;
  }
  Message m;
  ParseResult result = ParseMessage(data, size, m);
  if (result == ParseResult::BadVersion) {
    Drop(c, EndReason::WrongVersion,
         "this server speaks protocol version " + std::to_string(ProtocolVersion) + ", the client " +
             std::to_string(m.version) + ": update the game");
    return;
  }
  if (result != ParseResult::Ok) {
    Drop(c, EndReason::BadMessage, std::string("bad message: ") + ParseResultText(result));
    return;
  }
  Handle(c, m, nowMs);
}

void RoomServer::Handle(Conn& c, const Message& m, int64_t nowMs) {
  switch (m.kind) {
    case Kind::Hello:
      if (c.stage != Conn::Stage::New) return Drop(c, EndReason::BadMessage, "bad message: a second hello");
      c.stage = Conn::Stage::Greeted;
      return;
    case Kind::Ping:
      out_.Send(c.id, EncodeStamp(Kind::Pong, m.stamp));
      return;
    case Kind::Create:
    case Kind::Join:
      if (c.stage != Conn::Stage::Greeted) {
        return Drop(c, EndReason::BadMessage,
                    c.stage == Conn::Stage::New ? "bad message: no hello first" : "bad message: already in a room");
      }
      return m.kind == Kind::Create ? CreateRoom(c, nowMs) : JoinRoom(c, m, nowMs);
    case Kind::Input:
    case Kind::Hash:
      if (c.stage != Conn::Stage::InRoom || !c.room->started) {
        return Drop(c, EndReason::BadMessage, "bad message: buttons or a hash before the match started");
      }
      return m.kind == Kind::Input ? TakeInput(c, m) : CheckHash(c, m);
    case Kind::Bye:
      if (c.room) {
        Room* room = c.room;
        c.room = nullptr;
        EndRoom(*room, EndReason::PeerLeft, "the other player left", c.id);
      }
      c.stage = Conn::Stage::Gone;
      out_.Close(c.id);
      return;
    default:
      return Drop(c, EndReason::BadMessage, "bad message: a server's message from a client");
  }
}

void RoomServer::CreateRoom(Conn& c, int64_t nowMs) {
  if (rooms_.size() >= static_cast<size_t>(limits_.maxRooms)) {
    return Drop(c, EndReason::TooManyRooms, "the server has " + std::to_string(rooms_.size()) + " rooms, its limit");
  }
  auto room = std::make_unique<Room>();
  room->code = NewCode();
  room->conn[0] = c.id;
  room->createdMs = nowMs;
  c.room = room.get();
  c.side = 1;
  c.stage = Conn::Stage::InRoom;
  out_.Send(c.id, EncodeRoom(1, room->code.c_str()));
  out_.Log("room " + room->code + " created by " + c.peer);
  rooms_[room->code] = std::move(room);
}

void RoomServer::JoinRoom(Conn& c, const Message& m, int64_t nowMs) {
  std::string code(m.code, RoomCodeLength);
  // A code is the only key to a room: an address that keeps naming rooms that do not exist is
  // guessing, and is stopped for the rest of its minute, whatever code it names next.
  auto tries = failedJoins_.find(c.peer);
  if (tries != failedJoins_.end() && nowMs - tries->second.sinceMs >= 60000) {
    failedJoins_.erase(tries);
    tries = failedJoins_.end();
  }
  if (tries != failedJoins_.end() && tries->second.count >= limits_.maxFailedJoinsPerMinute) {
    return Drop(c, EndReason::TooManyTries,
                "too many wrong codes; try again in a minute");
  }
  auto found = rooms_.find(code);
  if (found == rooms_.end()) {
    FailedJoins& f = failedJoins_[c.peer];
    if (f.count == 0) f.sinceMs = nowMs;
    ++f.count;
    return Drop(c, EndReason::NoSuchRoom, "no room " + code + " on this server");
  }
  Room& room = *found->second;
  if (room.conn[1] != 0) return Drop(c, EndReason::RoomFull, "room " + code + " already has two players");
  room.conn[1] = c.id;
  c.room = &room;
  c.side = 2;
  c.stage = Conn::Stage::InRoom;
  room.sim = makeSim_();
  room.sim->Reset();
  room.hashes[0] = room.sim->Hash();
  room.started = true;
  out_.Send(c.id, EncodeRoom(2, room.code.c_str()));
  for (ConnId id : room.conn) out_.Send(id, EncodeBare(Kind::Start));
  out_.Log("room " + code + " joined by " + c.peer + "; the match starts");
}

void RoomServer::TakeInput(Conn& c, const Message& m) {
  Room& room = *c.room;
  int i = c.side - 1;
  if (m.side != c.side) {
    return Drop(c, EndReason::WrongSide,
                "sent buttons for side " + std::to_string(m.side) + " but plays side " + std::to_string(c.side));
  }
  if (m.tick != room.lastInput[i] + 1) {
    return Drop(c, EndReason::BadMessage,
                "bad message: buttons for tick " + std::to_string(m.tick) + ", expected " +
                    std::to_string(room.lastInput[i] + 1));
  }
  uint32_t last = m.tick + m.count - 1;
  if (last > room.tick + static_cast<uint32_t>(limits_.maxTicksAheadOfRoom)) {
    return Drop(c, EndReason::TooFarAhead, "ran " + std::to_string(last - room.tick) + " ticks ahead of the room");
  }
  room.pending[i].insert(room.pending[i].end(), m.buttons, m.buttons + m.count);
  room.lastInput[i] = last;
  StepRoom(room);
  // Relayed after the step, so a hash for these ticks always finds the server's own. A hash
  // riding along gives its advantage to the other side on the same message.
  ConnId other = room.conn[1 - i];
  std::vector<uint8_t> relay = EncodeInput(Kind::PeerInput, m.side, m.tick, m.buttons, m.count);
  if (m.hasHash) AppendTiming(relay, m.advantage);
  out_.Send(other, std::move(relay));
  if (m.hasHash) CheckHash(c, m);
}

void RoomServer::StepRoom(Room& room) {
  size_t ready = std::min(room.pending[0].size(), room.pending[1].size());
  for (size_t k = 0; k < ready; ++k) {
    uint8_t b1 = room.pending[0][k], b2 = room.pending[1][k];
    room.sim->Advance(b1, b2, false);
    ++room.tick;
    room.hashes[room.tick % HashRing] = room.sim->Hash();
    room.replay.Add(room.tick, b1, b2);
    uint8_t p1, p2;
    if (room.sim->MatchEnded(p1, p2)) {
      ++room.matches;
      for (ConnId id : room.conn) out_.Send(id, EncodeMatchOver(room.tick, p1, p2));
      out_.Log("room " + room.code + " match " + std::to_string(room.matches) + " over at tick " +
               std::to_string(room.tick) + ": " + std::to_string(p1) + ":" + std::to_string(p2));
    }
  }
  for (auto& pending : room.pending) pending.erase(pending.begin(), pending.begin() + static_cast<long>(ready));
}

void RoomServer::CheckHash(Conn& c, const Message& m) {
  Room& room = *c.room;
  if (m.kind == Kind::Hash && room.conn[2 - c.side] != 0) {
    out_.Send(room.conn[2 - c.side], EncodePeerTiming(m.advantage));
  }
  // A hash the server cannot check (not stepped yet, or long gone) says nothing either way.
  if (m.hashTick > room.tick || room.tick - m.hashTick >= HashRing) return;
  if (room.hashes[m.hashTick % HashRing] == m.hash) return;
  ++room.mismatches[c.side - 1];
  std::vector<uint8_t> state = room.sim->Encode();
  out_.Send(c.id, EncodeState(room.tick, state.data(), state.size()));
  out_.Log("room " + room.code + " side " + std::to_string(c.side) + " hash mismatch at tick " +
           std::to_string(m.hashTick) + " (" + Hex(m.hash) + ", server " + Hex(room.hashes[m.hashTick % HashRing]) +
           "); sent the state of tick " + std::to_string(room.tick));
}

void RoomServer::EndRoom(Room& room, EndReason reason, const std::string& why, ConnId except) {
  for (ConnId id : room.conn) {
    if (id == 0 || id == except) continue;
    auto found = conns_.find(id);
    if (found == conns_.end()) continue;
    Conn& other = *found->second;
    other.room = nullptr;
    if (other.stage != Conn::Stage::Gone) {
      other.stage = Conn::Stage::Gone;
      out_.Send(id, EncodeEnd(reason, why));
      out_.Close(id);
    }
  }
  std::string line = "room " + room.code + " ended: " + why;
  if (room.started) {
    line += "; " + std::to_string(room.tick) + " ticks, " + std::to_string(room.matches) +
            " matches, hash mismatches " + std::to_string(room.mismatches[0]) + "+" +
            std::to_string(room.mismatches[1]) + ", final hash " + Hex(room.hashes[room.tick % HashRing]);
    std::string path;
    if (!replayDir_.empty()) {
      WriteReplay(room, path);
      line += path.empty() ? ", replay not written" : ", replay " + path;
    }
  }
  out_.Log(line);
  rooms_.erase(room.code);
}

void RoomServer::WriteReplay(Room& room, std::string& path) {
  std::string name = UtcStamp() + "-" + room.code + ".script";
  std::string text = room.replay.Script(
      {"Parvona room " + room.code + ", " + std::to_string(room.matches) + " matches",
       "final hash " + Hex(room.hashes[room.tick % HashRing]) + " after tick " + std::to_string(room.tick)});
  std::string error;
  if (StoreReplay(replayDir_, name, text, limits_.replaysKept, error)) {
    path = replayDir_ + "/" + name;
  } else {
    out_.Log("room " + room.code + " replay: " + error);
  }
}

void RoomServer::Tick(int64_t nowMs) {
  std::vector<ConnId> idle;
  for (auto& [id, c] : conns_) {
    if (c->stage != Conn::Stage::Gone && nowMs - c->lastMs > int64_t{limits_.idleSeconds} * 1000) idle.push_back(id);
  }
  for (ConnId id : idle) {
    auto found = conns_.find(id);
    if (found != conns_.end()) {
      Drop(*found->second, EndReason::Idle, "silent for more than " + std::to_string(limits_.idleSeconds) + " s");
    }
  }
  for (auto f = failedJoins_.begin(); f != failedJoins_.end();) {
    f = nowMs - f->second.sinceMs >= 60000 ? failedJoins_.erase(f) : std::next(f);
  }
  std::vector<Room*> stale;
  for (auto& [code, room] : rooms_) {
    if (!room->started && nowMs - room->createdMs > int64_t{limits_.waitMinutes} * 60000) stale.push_back(room.get());
  }
  for (Room* room : stale) {
    auto found = conns_.find(room->conn[0]);
    if (found != conns_.end()) found->second->room = nullptr;
    if (found != conns_.end() && found->second->stage != Conn::Stage::Gone) {
      found->second->stage = Conn::Stage::Gone;
      out_.Send(room->conn[0],
                EncodeEnd(EndReason::Idle, "nobody joined within " + std::to_string(limits_.waitMinutes) + " minutes"));
      out_.Close(room->conn[0]);
    }
    out_.Log("room " + room->code + " ended: nobody joined");
    rooms_.erase(room->code);
  }
}

void RoomServer::Shutdown() {
  while (!rooms_.empty()) EndRoom(*rooms_.begin()->second, EndReason::ServerShutdown, "the server is shutting down", 0);
  for (auto& [id, c] : conns_) {
    if (c->stage == Conn::Stage::Gone) continue;
    c->stage = Conn::Stage::Gone;
    out_.Send(id, EncodeEnd(EndReason::ServerShutdown, "the server is shutting down"));
    out_.Close(id);
  }
}
