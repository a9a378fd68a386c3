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

#include "replay/replay_file.h"
#include "replay/replay_walk.h"
#include "server/replay.h"

namespace {

// Runs the server's rooms: connection events and the clock come in, and messages, closes and log
// lines go out through ServerOutput. Received filters a message and Handle passes it on by the
// connection's stage; OpenRoom and StartRoom seat the players, then TakeInput queues buttons and
// StepRoom advances the room as far as both sides' buttons reach. conns_ and rooms_ own the
// connections and rooms, which refer to each other by pointer and id, so a connection must let go
// of its room before that room is erased. Silence, dropped seats and unjoined rooms run out only
// when Tick is called.
constexpr int HashRing = 256;

// Padded to 16 digits, so hashes line up in the log: 255 becomes 00000000000000ff. The 17th byte
// is the terminator.
std::string Hex(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, value);
  return text;
}

int64_t NowUtc() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace

// A connection goes from New to Greeted by its hello, to InRoom by a seat or a place as spectator,
// and to Gone once the server has closed it. A Gone entry stays in conns_, its messages ignored,
// until Closed removes it. A player waiting for a quick match is still Greeted, with `queued` set.
struct RoomServer::Conn {
  ConnId id;
  std::string peer;
  // What the connection was opened for; Handle refuses a request for anything else.
  ConnectionPath path;
  enum class Stage { New, Greeted, InRoom, Gone } stage = Stage::New;
  // Not owned. While the stage is InRoom this is set, and Handle reads it without a check on that
  // ground.
  Room* room = nullptr;
  int side = 0;  // 0: a spectator (in a room) or nobody yet
  bool queued = false;
  // When the last message came, or the connection opened; Tick measures silence from here.
  int64_t lastMs = 0;
  int64_t windowStartMs = 0;
  int windowMessages = 0;
};

// In the arrays, index i belongs to side i + 1. Between messages, pending[i] holds lastInput[i] -
// tick buttons: at tick 100 with lastInput 103, those for ticks 101, 102 and 103.
struct Room {
  std::string code;
  ConnId conn[PlayersPerRoom] = {0, 0};  // 0: the seat's player dropped (or nobody joined yet)
  uint8_t secret[PlayersPerRoom][SecretLength] = {};
  // The secret the seat's last return presented, good once more until buttons come on that
  // return's connection: the answer with the new secret may never have reached the player.
  uint8_t spent[PlayersPerRoom][SecretLength] = {};
  // Set by a return in RejoinRoom, cleared by the next buttons in TakeInput.
  bool spentValid[PlayersPerRoom] = {false, false};
  int64_t droppedMs[PlayersPerRoom] = {-1, -1};  // when the seat's connection dropped; -1 while held
  std::vector<ConnId> spectators;
  bool started = false;
  int64_t createdMs = 0;
  int64_t startUtc = 0;    // when the first match started
  std::string replayName;  // its file's name; Start carries it only where the server serves it
  // Null until StartRoom, so code that steps, encodes or hashes must know that the room has
  // started.
  std::unique_ptr<NetSim> sim;
  uint32_t tick = 0;                             // the server's state is the one after this tick
  uint32_t lastInput[PlayersPerRoom] = {};       // each side's buttons are known up to this tick
  std::vector<uint8_t> pending[PlayersPerRoom];  // buttons for ticks tick+1 ... lastInput
  // The hash after tick t lies in slot t % 256, so tick 300 uses slot 44 and overwrites tick 44's.
  // CheckHash must not compare ticks that have been overwritten.
  uint64_t hashes[HashRing] = {};
  int mismatches[PlayersPerRoom] = {};
  int matches = 0;
  ReplayRecorder replay;
};

// The generator lives inside the returned function, so the same seed gives the same draws, and
// with them the same codes, secrets and replay names in the same order of calls.
RandomSource SeededRandom(uint64_t seed) {
  return [generator = std::mt19937_64(seed)]() mutable { return generator(); };
}

RoomServer::RoomServer(const ServerLimits& limits, ServerOutput& out, SimFactory makeSim, std::string replayDir,
                       RandomSource random)
    : limits_(limits),
      out_(out),
      makeSim_(std::move(makeSim)),
      replayDir_(std::move(replayDir)),
      random_(std::move(random)) {
  // The member is read, not the parameter, which has been moved from. Without a folder replays_
  // stays null, and EndRoom tests that before it stores anything.
  if (!replayDir_.empty()) {
    replays_ = std::make_unique<ReplayFolder>(replayDir_, limits_.replaysDays, limits_.replaysKept, NowUtc());
  }
}

// Defined here, where Conn and Room are complete: destroying the owning pointers needs their full
// types.
RoomServer::~RoomServer() = default;

// Draws again until the code is unused, so a new room cannot replace a running one in rooms_.
std::string RoomServer::NewCode() {
  const size_t letters = std::strlen(RoomCodeAlphabet);
  for (;;) {
    std::string code;
    if (shard_) code += shard_;
    // With a shard the loop starts at 1, so the code has the same length with or without one.
    for (int i = static_cast<int>(code.size()); i < RoomCodeLength; ++i) code += RoomCodeAlphabet[random_() % letters];
    if (!rooms_.count(code)) return code;
  }
}

// Two draws of 64 bits give 16 bytes, each draw stored lowest byte first. The buffer must have
// room for all 16.
void RoomServer::NewSecret(uint8_t secret[SecretLength]) {
  for (int half = 0; half < 2; ++half) {
    uint64_t bits = random_();
    for (int i = 0; i < 8; ++i) secret[half * 8 + i] = static_cast<uint8_t>(bits >> (8 * i));
  }
}

namespace {

// 128 random bits in base32 (RFC 4648's letters, no padding): a name nobody can guess.
std::string ReplayName(const RandomSource& random, char shard) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
  const uint64_t halves[2] = {random(), random()};
  std::string name;
  if (shard) name += shard;
  // 128 bits in groups of five make 26 letters. The last group starts at bit 125 and has three
  // real bits, filled up with two zeros. A shard's letter in front makes it 27.
  for (int bit = 0; bit < 128; bit += 5) {
    unsigned value = 0;
    for (int k = 0; k < 5; ++k) {
      const int b = bit + k;
      // Bits are taken from the highest down: bit 0 is the top bit of halves[0], bit 64 the top
      // bit of halves[1].
      value = value << 1 | (b < 128 ? static_cast<unsigned>(halves[b / 64] >> (63 - b % 64) & 1) : 0u);
    }
    name += letters[value];
  }
  return name;
}

// Compares every byte whatever the first difference: the time taken says nothing about a secret.
bool SameSecret(const uint8_t* a, const uint8_t* b) {
  uint8_t difference = 0;
  for (int i = 0; i < SecretLength; ++i) difference |= static_cast<uint8_t>(a[i] ^ b[i]);
  return difference == 0;
}

// Puts a request's kind in the terms of the connection's path, so Handle can compare the two.
Purpose PurposeOf(Kind kind) {
  switch (kind) {
    case Kind::Create:
      return Purpose::Create;
    case Kind::Quick:
      return Purpose::Quick;
    case Kind::Join:
      return Purpose::Join;
    case Kind::Watch:
      return Purpose::Watch;
    case Kind::Rejoin:
      return Purpose::Rejoin;
    default:
      return Purpose::Unknown;
  }
}

}  // namespace

void RoomServer::Opened(ConnId conn, const std::string& peer, const std::string& path, int64_t nowMs) {
  auto c = std::make_unique<Conn>();
  c->id = conn;
  c->peer = peer;
  c->path = ParseConnectionPath(path);
  // The silence clock starts at the opening, so a connection that says nothing at all still runs
  // into Tick's idle limit.
  c->lastMs = c->windowStartMs = nowMs;
  conns_[conn] = std::move(c);
}

// Out of the queue or the room without ending anything: a spectator, or a player waiting for a
// quick match.
void RoomServer::Leave(Conn& c) {
  if (c.queued) {
    c.queued = false;
    // An id left in the queue would later be taken as a host by QuickMatch, which looks it up
    // without checking that it exists.
    quick_.erase(std::remove(quick_.begin(), quick_.end(), c.id), quick_.end());
  }
  // A player's room is left in place on purpose: the callers read c.room afterwards to decide
  // whether the room ends or the seat is kept.
  if (c.room && c.side == 0) {
    Room& room = *c.room;
    c.room = nullptr;
    room.spectators.erase(std::remove(room.spectators.begin(), room.spectators.end(), c.id), room.spectators.end());
    TellWatching(room);
  }
}

// Ends a connection from the server's side. For a player this ends the room for everyone in it,
// started or not, whereas a connection that merely closes in a match keeps its seat. The entry
// itself stays in conns_, so `c` is still valid for the caller.
void RoomServer::Drop(Conn& c, EndReason reason, const std::string& text) {
  // One connection can be due to end twice in a pass, as when both players of a room are on Tick's
  // idle list; the second call must send nothing.
  if (c.stage == Conn::Stage::Gone) return;
  out_.Log("connection " + c.peer + " closed: " + text);
  out_.Send(c.id, EncodeEnd(reason, text));
  out_.Close(c.id);
  Leave(c);
  // Leave has already cleared a spectator's room, so a room found here is a player's.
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

// The way in for callers that hold an id and not a Conn; an id that is already gone is ignored.
void RoomServer::Refuse(ConnId conn, EndReason reason, const std::string& text) {
  auto found = conns_.find(conn);
  if (found != conns_.end()) Drop(*found->second, reason, text);
}

// `index` counts from 0. The secret, the buttons held and lastInput stay as they are, because
// RejoinRoom resumes from them. droppedMs starts the time after which Tick ends the room.
void RoomServer::DropSeat(Room& room, int index, int64_t nowMs) {
  room.conn[index] = 0;
  room.droppedMs[index] = nowMs;
  const ConnId other = room.conn[1 - index];
  // The command line allows at most 240 seconds, which fits the byte sent.
  if (other != 0) out_.Send(other, EncodePeerDropped(static_cast<uint8_t>(limits_.rejoinSeconds)));
  out_.Log("room " + room.code + " side " + std::to_string(index + 1) + " dropped; its seat is kept for " +
           std::to_string(limits_.rejoinSeconds) + " s");
}

// The one place where an entry leaves conns_. A player lost in a match may come back, so the seat
// is kept; a host lost before the match has nothing to come back to, and the room ends.
void RoomServer::Closed(ConnId conn, int64_t nowMs) {
  auto found = conns_.find(conn);
  if (found == conns_.end()) return;
  Conn& c = *found->second;
  Leave(c);
  if (c.room) {
    Room* room = c.room;
    c.room = nullptr;
    if (room->started) {
      DropSeat(*room, c.side - 1, nowMs);
    } else {
      EndRoom(*room, EndReason::PeerLeft, "the other player left", conn);
    }
  }
  // Last, since `c` refers to the entry being erased.
  conns_.erase(found);
}

void RoomServer::Received(ConnId conn, const uint8_t* data, size_t size, int64_t nowMs) {
  auto found = conns_.find(conn);
  if (found == conns_.end()) return;
  Conn& c = *found->second;
  if (c.stage == Conn::Stage::Gone) return;
  // Any message counts as a sign of life, even one refused further down.
  c.lastMs = nowMs;
  // The window is fixed, not sliding: it starts anew with the first message that comes a second or
  // more after its start.
  if (nowMs - c.windowStartMs >= 1000) {
    c.windowStartMs = nowMs;
    c.windowMessages = 0;
  }
  ++counters_.messagesIn;
  // Counted before the size and the content are looked at, so malformed messages use up the
  // allowance too. With a limit of 50, the 51st message in a window ends the connection.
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
    // Answered at any stage, even before the hello. It also keeps a quiet connection from going
    // idle, as Received has noted its time.
    case Kind::Ping:
      out_.Send(c.id, EncodeStamp(Kind::Pong, m.stamp));
      return;
    case Kind::Create:
    case Kind::Join:
    case Kind::Quick:
    case Kind::Watch:
    case Kind::Rejoin: {
      // The stage alone is not enough: a player in the quick queue is still Greeted and could
      // otherwise ask for a second place.
      if (c.stage != Conn::Stage::Greeted || c.queued) {
        return Drop(c, EndReason::BadMessage,
                    c.stage == Conn::Stage::New ? "bad message: no hello first" : "bad message: already in a room");
      }
      const Purpose purpose = PurposeOf(m.kind);
      const bool hasCode = purpose == Purpose::Join || purpose == Purpose::Watch || purpose == Purpose::Rejoin;
      // Codes are compared over their fixed length, and only for requests that carry one.
      if (c.path.purpose != purpose || (hasCode && std::memcmp(c.path.code, m.code, RoomCodeLength) != 0)) {
        return Drop(c, EndReason::WrongPath,
                    std::string("a request to ") + PurposeName(purpose) + " on a connection opened to " +
                        PurposeName(c.path.purpose) + (hasCode ? " (or for another room)" : ""));
      }
      // Rejoins and watches still pass, since playing rooms go on to the end of their match. Drain
      // has ended the waiting rooms, so a join finds none to start.
      if (draining_ && (purpose == Purpose::Create || purpose == Purpose::Quick)) {
        return Drop(c, EndReason::ServerShutdown, "the server is shutting down");
      }
      switch (purpose) {
        case Purpose::Create:
          return CreateRoom(c, nowMs);
        case Purpose::Join:
          return JoinRoom(c, m, nowMs);
        case Purpose::Quick:
          return QuickMatch(c, nowMs);
        case Purpose::Watch:
          return WatchRoom(c, m, nowMs);
        // The case labels above let five kinds through and four are handled, so this is a rejoin.
        default:
          return RejoinRoom(c, m, nowMs);
      }
    }
    case Kind::Input:
    case Kind::Hash:
      // Before the check below, so a spectator gets its own reason whether or not the match has
      // started.
      if (c.stage == Conn::Stage::InRoom && c.side == 0) {
        return Drop(c, EndReason::Spectator, "a spectator's buttons play no side; watching ended");
      }
      if (c.stage != Conn::Stage::InRoom || !c.room->started) {
        return Drop(c, EndReason::BadMessage, "bad message: buttons or a hash before the match started");
      }
      return m.kind == Kind::Input ? TakeInput(c, m) : CheckHash(c, m);
    // A goodbye is deliberate: it ends the room at once, where a lost connection in a match would
    // keep its seat.
    case Kind::Bye:
      Leave(c);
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

// Shared by CreateRoom and QuickMatch, which check the room limit themselves. It fills side 1 and
// leaves the match unstarted.
Room& RoomServer::OpenRoom(Conn& host, int64_t nowMs) {
  auto room = std::make_unique<Room>();
  room->code = NewCode();
  room->conn[0] = host.id;
  room->createdMs = nowMs;
  NewSecret(room->secret[0]);
  host.room = room.get();
  host.side = 1;
  host.stage = Conn::Stage::InRoom;
  out_.Send(host.id, EncodeRoom(1, room->code.c_str(), room->secret[0]));
  // Taken before the move. The map then owns the same Room object, so this reference and host.room
  // stay valid.
  Room& made = *room;
  rooms_[room->code] = std::move(room);
  return made;
}

void RoomServer::CreateRoom(Conn& c, int64_t nowMs) {
  // Players waiting for a quick match hold a room's place too.
  if (rooms_.size() + quick_.size() >= static_cast<size_t>(limits_.maxRooms)) {
    return Drop(c, EndReason::TooManyRooms, "the server has " + std::to_string(rooms_.size()) + " rooms, its limit");
  }
  Room& room = OpenRoom(c, nowMs);
  out_.Log("room " + room.code + " created by " + c.peer);
}

// The queue holds one player at most: the next to ask is paired at once. That one was counted
// against the limit when it queued, so pairing needs no second check.
void RoomServer::QuickMatch(Conn& c, int64_t nowMs) {
  if (quick_.empty()) {
    if (rooms_.size() + quick_.size() >= static_cast<size_t>(limits_.maxRooms)) {
      return Drop(c, EndReason::TooManyRooms,
                  "the server has " + std::to_string(rooms_.size()) + " rooms and players waiting, its limit");
    }
    c.queued = true;
    quick_.push_back(c.id);
    out_.Send(c.id, EncodeBare(Kind::Queued));
    out_.Log("quick match: " + c.peer + " waits");
    return;
  }
  // The one who asked first hosts.
  Conn& host = *conns_.at(quick_.front());
  quick_.erase(quick_.begin());
  host.queued = false;
  Room& room = OpenRoom(host, nowMs);
  out_.Log("room " + room.code + " for a quick match of " + host.peer + " and " + c.peer);
  StartRoom(room, c);
}

// Rooms by code for joins, watches and rejoins; an address that keeps naming rooms that do not
// exist (or secrets that hold no seat) is guessing, and is stopped for the rest of its minute.
bool RoomServer::Guessing(Conn& c, int64_t nowMs) {
  // Kept by peer, not by connection, so reconnecting does not clear the count.
  auto tries = failedJoins_.find(c.peer);
  if (tries != failedJoins_.end() && nowMs - tries->second.sinceMs >= 60000) {
    failedJoins_.erase(tries);
    tries = failedJoins_.end();
  }
  // Checked before the room is looked up: with a limit of 10, the try after the tenth failure is
  // refused even if its code is right.
  if (tries != failedJoins_.end() && tries->second.count >= limits_.maxFailedJoinsPerMinute) {
    Drop(c, EndReason::TooManyTries, "too many wrong codes; try again in a minute");
    return true;
  }
  return false;
}

// The minute runs from the first failure; later ones raise the count without extending it.
void RoomServer::CountFailure(Conn& c, int64_t nowMs) {
  FailedJoins& f = failedJoins_[c.peer];
  if (f.count == 0) f.sinceMs = nowMs;
  ++f.count;
}

// Null means that `c` has already been dropped with its reason, so callers just return.
Room* RoomServer::FindRoom(Conn& c, const char* code, int64_t nowMs) {
  // The length is given because the code is handled as a fixed run of characters, without relying
  // on a terminator.
  const std::string name(code, RoomCodeLength);
  // Behind a fleet's front, a code of another shard reaches this one only when that shard has no
  // healthy server left: its rooms are gone, and its players should hear so at once rather than
  // keep trying. No room here could have that code, so it is no guess at ours.
  if (shard_ && code[0] != shard_) {
    Drop(c, EndReason::NoSuchRoom, "room " + name + " was on a server that is gone");
    return nullptr;
  }
  if (Guessing(c, nowMs)) return nullptr;
  auto found = rooms_.find(name);
  if (found != rooms_.end()) return found->second.get();
  CountFailure(c, nowMs);
  Drop(c, EndReason::NoSuchRoom, "no room " + name + " on this server");
  return nullptr;
}

void RoomServer::JoinRoom(Conn& c, const Message& m, int64_t nowMs) {
  Room* found = FindRoom(c, m.code, nowMs);
  if (!found) return;
  Room& room = *found;
  // Asks whether the match has started, not whether a seat is empty: a dropped player's seat is
  // held for the secret's owner.
  if (room.started) return Drop(c, EndReason::RoomFull, "room " + room.code + " already has two players");
  out_.Log("room " + room.code + " joined by " + c.peer + "; the match starts");
  StartRoom(room, c);
}

// Seats the guest and starts the match. The simulation, the hash of tick 0 and `started` are set
// before anything is sent, so the spectators' catch-up below has a state to encode.
void RoomServer::StartRoom(Room& room, Conn& guest) {
  room.conn[1] = guest.id;
  NewSecret(room.secret[1]);
  guest.room = &room;
  guest.side = 2;
  guest.stage = Conn::Stage::InRoom;
  room.sim = makeSim_();
  room.sim->Reset();
  room.hashes[0] = room.sim->Hash();
  room.started = true;
  room.startUtc = NowUtc();
  // Chosen at the start, because the Start messages below may carry it, long before the file
  // exists.
  if (!replayDir_.empty()) room.replayName = ReplayName(random_, shard_);
  out_.Send(guest.id, EncodeRoom(2, room.code.c_str(), room.secret[1]));
  for (ConnId id : room.conn) out_.Send(id, EncodeStart(OfferedName(room)));
  for (ConnId id : room.spectators) SendCatchUp(room, id, 0);
}

// What a connection coming in mid-match needs: the match's start, the server's newest state,
// and for a returning player the buttons the server holds beyond it, its own and the other's.
void RoomServer::SendCatchUp(Room& room, ConnId to, int side) {
  // The order matters: the start, then the state at room.tick, then the buttons that follow it. At
  // tick 100 with own buttons known to 103, the returning player gets the state of 100 and its
  // buttons from 101 on.
  out_.Send(to, EncodeStart(OfferedName(room)));
  std::vector<uint8_t> state = room.sim->Encode();
  out_.Send(to, side == 0 ? EncodeState(room.tick, state.data(), state.size())
                          : EncodeResume(room.tick, room.lastInput[side - 1], state.data(), state.size()));
  for (int i = 0; side != 0 && i < PlayersPerRoom; ++i) {
    const std::vector<uint8_t>& held = room.pending[i];
    const Kind kind = i == side - 1 ? Kind::OwnInput : Kind::PeerInput;
    // Long runs are cut into batches, each labelled with the tick of its first button: the one at
    // offset k starts at room.tick + 1 + k.
    for (size_t k = 0; k < held.size(); k += MaxInputBatch) {
      const int count = static_cast<int>(std::min<size_t>(MaxInputBatch, held.size() - k));
      out_.Send(to, EncodeInput(kind, static_cast<uint8_t>(i + 1), room.tick + 1 + static_cast<uint32_t>(k),
                                held.data() + k, count));
    }
  }
}

void RoomServer::TellWatching(Room& room) {
  // Capped at 65535, the most the message's count can hold, instead of wrapping round.
  const auto count = static_cast<uint16_t>(std::min<size_t>(room.spectators.size(), UINT16_MAX));
  for (ConnId id : room.conn) {
    if (id != 0) out_.Send(id, EncodeWatching(count));
  }
  for (ConnId id : room.spectators) out_.Send(id, EncodeWatching(count));
}

void RoomServer::WatchRoom(Conn& c, const Message& m, int64_t nowMs) {
  Room* found = FindRoom(c, m.code, nowMs);
  if (!found) return;
  Room& room = *found;
  if (room.spectators.size() >= static_cast<size_t>(limits_.maxSpectators)) {
    return Drop(c, EndReason::RoomFull,
                "room " + room.code + " has " + std::to_string(room.spectators.size()) + " watching, its limit");
  }
  c.room = &room;
  c.side = 0;
  c.stage = Conn::Stage::InRoom;
  // Added before TellWatching, so the newcomer is counted and gets the count itself.
  room.spectators.push_back(c.id);
  out_.Send(c.id, EncodeRoom(0, room.code.c_str()));
  // For a room still waiting, StartRoom sends this to its spectators when the match begins.
  if (room.started) SendCatchUp(room, c.id, 0);
  TellWatching(room);
  out_.Log("room " + room.code + " watched by " + c.peer);
}

// Gives a seat in a started match to whoever presents its secret, even while another connection
// holds it. Each return hands out a new secret and then brings the player up to date.
void RoomServer::RejoinRoom(Conn& c, const Message& m, int64_t nowMs) {
  Room* found = FindRoom(c, m.code, nowMs);
  if (!found) return;
  Room& room = *found;
  int index = -1;
  for (int i = 0; i < PlayersPerRoom; ++i) {
    const bool spent = room.spentValid[i] && SameSecret(room.spent[i], m.secret);
    if (room.started && (SameSecret(room.secret[i], m.secret) || spent)) index = i;
  }
  // Counted like a wrong code, so secrets cannot be tried without limit either.
  if (index < 0) {
    CountFailure(c, nowMs);
    return Drop(c, EndReason::BadSecret, "that secret holds no seat in room " + room.code);
  }
  // The secret is the seat's: a connection still holding it is one the server has not yet
  // noticed is dead.
  if (room.conn[index] != 0) {
    // The entry exists as long as the seat names it, since Closed empties the seat first. Its room
    // is cleared so that its own close, arriving later, does not drop the seat just taken over.
    Conn& old = *conns_.at(room.conn[index]);
    old.room = nullptr;
    old.stage = Conn::Stage::Gone;
    out_.Send(old.id, EncodeEnd(EndReason::Replaced, "you came back on another connection"));
    out_.Close(old.id);
  }
  const bool wasDropped = room.droppedMs[index] >= 0;
  room.conn[index] = c.id;
  room.droppedMs[index] = -1;
  // If a player returns with A, the seat gets B and A stays good. If the answer is lost and A
  // comes again, the seat gets C and B is void. Once buttons arrive, A is void too.
  std::copy(m.secret, m.secret + SecretLength, room.spent[index]);
  room.spentValid[index] = true;
  NewSecret(room.secret[index]);
  c.room = &room;
  c.side = index + 1;
  c.stage = Conn::Stage::InRoom;
  out_.Send(c.id, EncodeRoom(static_cast<uint8_t>(c.side), room.code.c_str(), room.secret[index]));
  SendCatchUp(room, c.id, c.side);
  out_.Send(c.id, EncodeWatching(static_cast<uint16_t>(std::min<size_t>(room.spectators.size(), UINT16_MAX))));
  const ConnId other = room.conn[1 - index];
  if (other != 0) out_.Send(other, EncodeBare(Kind::PeerBack));
  // The other player may have dropped meanwhile; the one returning missed that message and needs
  // it to know why no buttons come.
  if (room.droppedMs[1 - index] >= 0) out_.Send(c.id, EncodePeerDropped(static_cast<uint8_t>(limits_.rejoinSeconds)));
  out_.Log("room " + room.code + " side " + std::to_string(c.side) + (wasDropped ? " came back" : " moved") +
           " at tick " + std::to_string(room.tick) + " from " + c.peer);
}

// Takes one side's buttons through step, relay and hash check. Every refusal comes before the room
// is changed, so a refused message leaves no buttons behind.
void RoomServer::TakeInput(Conn& c, const Message& m) {
  Room& room = *c.room;
  int i = c.side - 1;
  if (m.side != c.side) {
    return Drop(c, EndReason::WrongSide,
                "sent buttons for side " + std::to_string(m.side) + " but plays side " + std::to_string(c.side));
  }
  // No gaps and no repeats: pending carries no tick numbers, so a button's place in it is what
  // gives its tick.
  if (m.tick != room.lastInput[i] + 1) {
    return Drop(c, EndReason::BadMessage,
                "bad message: buttons for tick " + std::to_string(m.tick) + ", expected " +
                    std::to_string(room.lastInput[i] + 1));
  }
  // Buttons for tick 101 with a count of 4 reach tick 104.
  uint32_t last = m.tick + m.count - 1;
  // room.tick waits for the slower side, so this also bounds how many buttons pending can hold for
  // the faster one.
  if (last > room.tick + static_cast<uint32_t>(limits_.maxTicksAheadOfRoom)) {
    return Drop(c, EndReason::TooFarAhead, "ran " + std::to_string(last - room.tick) + " ticks ahead of the room");
  }
  // Buttons on this connection: its player holds the seat's newest secret.
  room.spentValid[i] = false;
  room.pending[i].insert(room.pending[i].end(), m.buttons, m.buttons + m.count);
  room.lastInput[i] = last;
  const bool matchOver = StepRoom(room);
  // Relayed after the step, so a hash for these ticks always finds the server's own. A hash
  // riding along gives its advantage to the other side on the same message.
  ConnId other = room.conn[1 - i];
  std::vector<uint8_t> relay = EncodeInput(Kind::PeerInput, m.side, m.tick, m.buttons, m.count);
  if (m.hasHash) AppendTiming(relay, m.advantage);
  // With the other seat empty nothing is lost: the buttons are in pending or already in the state,
  // and SendCatchUp delivers both.
  if (other != 0) out_.Send(other, std::move(relay));
  if (m.hasHash) CheckHash(c, m);
  // Draining, a room plays no next match: it ends with the one just over, its replay kept.
  if (matchOver && draining_) EndRoom(room, EndReason::ServerShutdown, "the server is shutting down", 0);
}

// Steps each tick for which both sides' buttons are known, and returns whether a match ended on
// the way. With 3 buttons held for one side and 5 for the other it steps 3 ticks and keeps 2
// buttons.
bool RoomServer::StepRoom(Room& room) {
  size_t ready = std::min(room.pending[0].size(), room.pending[1].size());
  // Noted before the loop moves room.tick, for the spectators' batches below.
  const uint32_t first = room.tick + 1;
  std::vector<std::vector<uint8_t>> overs;
  for (size_t k = 0; k < ready; ++k) {
    uint8_t b1 = room.pending[0][k], b2 = room.pending[1][k];
    room.sim->Advance(b1, b2, false);
    ++room.tick;
    room.hashes[room.tick % HashRing] = room.sim->Hash();
    room.replay.Add(b1, b2);
    uint8_t p1, p2;
    if (room.sim->MatchEnded(p1, p2)) {
      ++room.matches;
      // Kept for the spectators, who must get the steps first. The players are told at once, ahead
      // of the relay that TakeInput sends after this call.
      overs.push_back(EncodeMatchOver(room.tick, p1, p2));
      for (ConnId id : room.conn) {
        if (id != 0) out_.Send(id, overs.back());
      }
      out_.Log("room " + room.code + " match " + std::to_string(room.matches) + " over at tick " +
               std::to_string(room.tick) + ": " + std::to_string(p1) + ":" + std::to_string(p2));
      // Draining, the room ends here: its replay stops at the match's last tick.
      if (draining_) {
        // Cut to the ticks really stepped, since the spectators' batches and the final erase both
        // go by `ready`.
        ready = k + 1;
        break;
      }
    }
  }
  // Spectators step what the room stepped, both sides at once, and hear of a match's end after
  // the tick that ended it.
  for (size_t k = 0; k < ready && !room.spectators.empty(); k += MaxInputBatch) {
    const int count = static_cast<int>(std::min<size_t>(MaxInputBatch, ready - k));
    std::vector<uint8_t> steps = EncodeSteps(first + static_cast<uint32_t>(k), room.pending[0].data() + k,
                                             room.pending[1].data() + k, count);
    for (ConnId id : room.spectators) out_.Send(id, steps);
  }
  for (const auto& over : overs) {
    for (ConnId id : room.spectators) out_.Send(id, over);
  }
  // After the spectators' batches, which read these same bytes.
  for (auto& pending : room.pending) pending.erase(pending.begin(), pending.begin() + static_cast<long>(ready));
  return !overs.empty();
}

// Serves both a hash message and a hash riding on buttons. A mismatch does not end the match: the
// client is sent the server's state to go on from.
void RoomServer::CheckHash(Conn& c, const Message& m) {
  Room& room = *c.room;
  // 2 - side is the other seat's index: side 1 gives 1, side 2 gives 0. For a hash on buttons the
  // relay has already carried the advantage.
  if (m.kind == Kind::Hash && room.conn[2 - c.side] != 0) {
    out_.Send(room.conn[2 - c.side], EncodePeerTiming(m.advantage));
  }
  // A hash the server cannot check (not stepped yet, or long gone) says nothing either way.
  if (m.hashTick > room.tick || room.tick - m.hashTick >= HashRing) return;
  // At tick 500, hashes for ticks 245 to 500 are compared; slot 244 already holds tick 500's.
  if (room.hashes[m.hashTick % HashRing] == m.hash) return;
  ++room.mismatches[c.side - 1];
  ++counters_.hashMismatches;
  std::vector<uint8_t> state = room.sim->Encode();
  // The newest state, not that of the hash's tick: of past ticks the room keeps hashes alone.
  out_.Send(c.id, EncodeState(room.tick, state.data(), state.size()));
  out_.Log("room " + room.code + " side " + std::to_string(c.side) + " hash mismatch at tick " +
           std::to_string(m.hashTick) + " (" + Hex(m.hash) + ", server " + Hex(room.hashes[m.hashTick % HashRing]) +
           "); sent the state of tick " + std::to_string(room.tick));
}

// Ends a room for all in it, stores its replay and frees it, so neither `room` nor a pointer to it
// may be used afterwards. `except` names a connection that its caller has already dealt with; 0
// means none.
void RoomServer::EndRoom(Room& room, EndReason reason, const std::string& why, ConnId except) {
  auto endConn = [&](ConnId id, const std::string& text) {
    if (id == 0 || id == except) return;
    auto found = conns_.find(id);
    if (found == conns_.end()) return;
    Conn& other = *found->second;
    // Cleared even for a connection already Gone, as its entry outlives the room.
    other.room = nullptr;
    if (other.stage != Conn::Stage::Gone) {
      other.stage = Conn::Stage::Gone;
      out_.Send(id, EncodeEnd(reason, text));
      out_.Close(id);
    }
  };
  for (ConnId id : room.conn) endConn(id, why);
  // Spectators hear it as watchers: "the other player" is nobody of theirs.
  const std::string watched = reason == EndReason::ServerShutdown ? why : "the match is over: a player left";
  for (ConnId id : std::vector<ConnId>(room.spectators)) endConn(id, watched);
  std::string line = "room " + room.code + " ended: " + why;
  // A room that never started has no simulation, no hashes and no replay to report.
  if (room.started) {
    line += "; " + std::to_string(room.tick) + " ticks, " + std::to_string(room.matches) +
            " matches, hash mismatches " + std::to_string(room.mismatches[0]) + "+" +
            std::to_string(room.mismatches[1]) + ", final hash " + Hex(room.hashes[room.tick % HashRing]);
    std::string path;
    if (replays_) {
      StoreReplay(room, path);
      line += path.empty() ? ", replay not written" : ", replay " + path;
    }
  }
  out_.Log(line);
  // Counted under the reason the room was ended with, so each room adds to one reason.
  ++counters_.roomsEnded[reason];
  rooms_.erase(room.code);
}

// Empty when links are not offered, even though the replay is still written under its name.
std::string RoomServer::OfferedName(const Room& room) const { return offerReplayLinks_ ? room.replayName : ""; }

// Needs a started room and an open replay folder, both checked by EndRoom. An empty `path`
// afterwards tells EndRoom that nothing was written.
void RoomServer::StoreReplay(Room& room, std::string& path) {
  // The file's marks and final hash come from stepping its buttons once more (a day of play
  // takes about a third of a second): a final hash that is not the room's would be a replay
  // that leads elsewhere.
  const ReplayFile file = room.replay.Finish(room.startUtc);
  // A mismatch is logged and the file stored all the same.
  if (file.finalHash != room.sim->Hash()) {
    out_.Log("room " + room.code + " replay: its buttons step to hash " + Hex(file.finalHash) + ", not the room's " +
             Hex(room.sim->Hash()) + ": a bug");
  }
  std::string error;
  if (!replays_->Store(room.replayName, WriteReplay(file), NowUtc(), path, error)) {
    path.clear();
    out_.Log("room " + room.code + " replay: " + error);
  } else {
    ++counters_.replaysWritten;
  }
}

// Ends what has run out of time. Each pass first collects ids or rooms and acts afterwards,
// because dropping and ending change the maps being walked.
void RoomServer::Tick(int64_t nowMs) {
  std::vector<ConnId> idle, silent;
  for (auto& [id, c] : conns_) {
    if (c->stage == Conn::Stage::Gone) continue;
    // Players in a match have the shorter way out: silence costs them the connection but not the
    // seat. Everyone else falls under the idle limit.
    const bool playing = c->room && c->side != 0 && c->room->started;
    if (playing && nowMs - c->lastMs > DropSilenceMs) {
      silent.push_back(id);
    } else if (nowMs - c->lastMs > int64_t{limits_.idleSeconds} * 1000) {
      idle.push_back(id);
    }
  }
  // A silent player has dropped: its connection goes, its seat stays for a rejoin.
  for (ConnId id : silent) {
    // Nothing has left conns_ since the ids were collected, and DropSeat ends no room, so both
    // lookups hold.
    Conn& c = *conns_.at(id);
    Room& room = *c.room;
    out_.Log("connection " + c.peer + " silent for " + std::to_string(DropSilenceMs / 1000) + " s in room " +
             room.code);
    // Cleared so that the close reported later finds no seat to drop a second time.
    c.room = nullptr;
    c.stage = Conn::Stage::Gone;
    out_.Close(id);
    DropSeat(room, c.side - 1, nowMs);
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
  std::vector<Room*> stale, abandoned;
  for (auto& [code, room] : rooms_) {
    // Unstarted rooms alone go here, and seats are dropped in started rooms alone, so no room is
    // on both lists and ending one list leaves the other's pointers valid.
    if (!room->started && nowMs - room->createdMs > int64_t{limits_.waitMinutes} * 60000) stale.push_back(room.get());
    for (int64_t dropped : room->droppedMs) {
      if (dropped >= 0 && nowMs - dropped > int64_t{limits_.rejoinSeconds} * 1000) {
        abandoned.push_back(room.get());
        // With both seats run out the room must still be listed once: a second EndRoom would work
        // on a freed room.
        break;
      }
    }
  }
  for (Room* room : abandoned) {
    EndRoom(*room, EndReason::PeerLeft,
            "the other player left (dropped for " + std::to_string(limits_.rejoinSeconds) + " s)",
            0);
  }
  for (Room* room : stale) {
    // Ended by hand and not through EndRoom, so that the host and the spectators each get a text
    // that fits a match that never began.
    auto found = conns_.find(room->conn[0]);
    if (found != conns_.end()) found->second->room = nullptr;
    if (found != conns_.end() && found->second->stage != Conn::Stage::Gone) {
      found->second->stage = Conn::Stage::Gone;
      out_.Send(room->conn[0],
                EncodeEnd(EndReason::Idle, "nobody joined within " + std::to_string(limits_.waitMinutes) + " minutes"));
      out_.Close(room->conn[0]);
    }
    for (ConnId id : std::vector<ConnId>(room->spectators)) {
      auto s = conns_.find(id);
      if (s == conns_.end()) continue;
      s->second->room = nullptr;
      s->second->stage = Conn::Stage::Gone;
      out_.Send(id, EncodeEnd(EndReason::Idle, "nobody joined the room"));
      out_.Close(id);
    }
    out_.Log("room " + room->code + " ended: nobody joined");
    ++counters_.roomsEnded[EndReason::Idle];
    rooms_.erase(room->code);
  }
}

// Rooms go first, while their connections are still open, so that players get the end and started
// rooms store their replays. EndRoom erases the room it is given, which is what ends the loop.
void RoomServer::Shutdown() {
  while (!rooms_.empty()) EndRoom(*rooms_.begin()->second, EndReason::ServerShutdown, "the server is shutting down", 0);
  // Emptied here as a whole; the loop below clears each `queued` flag to match.
  quick_.clear();
  for (auto& [id, c] : conns_) {
    if (c->stage == Conn::Stage::Gone) continue;
    c->queued = false;
    c->stage = Conn::Stage::Gone;
    out_.Send(id, EncodeEnd(EndReason::ServerShutdown, "the server is shutting down"));
    out_.Close(id);
  }
}

// Ends what has not begun and lets matches in progress run on: TakeInput ends each of those rooms
// when its match is over. Calling it again does nothing.
void RoomServer::Drain() {
  if (draining_) return;
  draining_ = true;
  out_.Log("draining: no new rooms; each playing room ends after its match");
  // Collected first, since EndRoom erases from the map this loop walks.
  std::vector<Room*> waiting;
  for (auto& [code, room] : rooms_) {
    if (!room->started) waiting.push_back(room.get());
  }
  for (Room* room : waiting) EndRoom(*room, EndReason::ServerShutdown, "the server is shutting down", 0);
  // Goes over a copy, because Drop takes the id out of quick_ through Leave.
  for (ConnId id : std::vector<ConnId>(quick_)) {
    auto found = conns_.find(id);
    if (found != conns_.end()) Drop(*found->second, EndReason::ServerShutdown, "the server is shutting down");
  }
}

// Counted afresh from the rooms at each call, so no running totals have to be kept in step. A seat
// whose player has dropped does not count as a player.
RoomGauges RoomServer::Gauges() const {
  RoomGauges g;
  for (const auto& [code, room] : rooms_) {
    ++(room->started ? g.playing : g.waiting);
    for (ConnId id : room->conn) {
      if (id != 0) ++g.players;
    }
    g.spectators += room->spectators.size();
  }
  g.queued = quick_.size();
  return g;
}
