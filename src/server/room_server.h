// Rooms and their matches, free of any socket: connections come and go as numbers, messages
// as bytes, and everything the server says or does goes out through a ServerOutput.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/protocol.h"
#include "net/sim.h"
#include "server/limits.h"

using ConnId = uint64_t;

class ServerOutput {
 public:
  virtual ~ServerOutput() = default;
  virtual void Send(ConnId conn, std::vector<uint8_t> message) = 0;
  // Close after what was sent so far has gone out.
  virtual void Close(ConnId conn) = 0;
  virtual void Log(const std::string& line) = 0;
};

struct Room;
class ReplayFolder;

// What the rooms hold now, for /metrics.
struct RoomGauges {
  size_t waiting = 0;  // rooms with their host only
  size_t playing = 0;
  size_t players = 0;  // connected players seated in a room
  size_t spectators = 0;
  size_t queued = 0;  // waiting for a quick match
};

// What the rooms have done since the server started, for /metrics.
struct RoomCounters {
  uint64_t messagesIn = 0;
  uint64_t hashMismatches = 0;
  uint64_t replaysWritten = 0;
  std::map<EndReason, uint64_t> roomsEnded;
};

// Where room codes come from: a code is the only key to its room, so the server draws them from
// the system's random source (SystemRandom); tests and fuzzers give a seeded generator.
using RandomSource = std::function<uint64_t()>;

// A seeded generator, for tests and fuzzers only: whoever knows the seed knows every code.
RandomSource SeededRandom(uint64_t seed);

class RoomServer {
 public:
  using SimFactory = std::function<std::unique_ptr<NetSim>()>;
  RoomServer(const ServerLimits& limits, ServerOutput& out, SimFactory makeSim, std::string replayDir,
             RandomSource random);
  ~RoomServer();
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  // `path` is the WebSocket request's path: what the connection is for (/ws/create, ...).
  void Opened(ConnId conn, const std::string& peer, const std::string& path, int64_t nowMs);
  void Received(ConnId conn, const uint8_t* data, size_t size, int64_t nowMs);
  // The transport's own refusals (too large, a text frame, not reading): tell, log, close.
  void Refuse(ConnId conn, EndReason reason, const std::string& text);
  // The connection is gone. A player's in a playing room without a goodbye is a drop: the seat
  // waits rejoinSeconds for its rejoin secret.
  void Closed(ConnId conn, int64_t nowMs);
  // Idle connections, silent players, seats nobody came back to, rooms nobody joined.
  void Tick(int64_t nowMs);
  // Every room ends with ServerShutdown; its replay is written.
  void Shutdown();
  // The first step of a graceful stop: no new rooms (create and quick are told the server is
  // shutting down), waiting rooms and the quick queue end now, and each playing room ends with
  // ServerShutdown at its current match's end instead of starting the next.
  void Drain();
  bool Draining() const { return draining_; }
  // With a shard letter (one of RoomCodeAlphabet), every room code and replay name starts with
  // it: a front in front of several servers knows a code's server by its first letter.
  void SetShard(char shard) { shard_ = shard; }
  // Whether Start gives the players their replay's name, for the link to it: only where the
  // server also serves the page that shows it. Without it the replays are still written.
  void OfferReplayLinks(bool offer) { offerReplayLinks_ = offer; }

  size_t RoomCount() const { return rooms_.size(); }
  size_t ConnectionCount() const { return conns_.size(); }
  size_t QueueLength() const { return quick_.size(); }
  RoomGauges Gauges() const;
  const RoomCounters& Counters() const { return counters_; }

 private:
  struct Conn;
  void Handle(Conn& c, const Message& m, int64_t nowMs);
  void CreateRoom(Conn& c, int64_t nowMs);
  Room& OpenRoom(Conn& host, int64_t nowMs);
  void JoinRoom(Conn& c, const Message& m, int64_t nowMs);
  void StartRoom(Room& room, Conn& guest);
  void QuickMatch(Conn& c, int64_t nowMs);
  void WatchRoom(Conn& c, const Message& m, int64_t nowMs);
  void RejoinRoom(Conn& c, const Message& m, int64_t nowMs);
  Room* FindRoom(Conn& c, const char* code, int64_t nowMs);
  bool Guessing(Conn& c, int64_t nowMs);
  void CountFailure(Conn& c, int64_t nowMs);
  void SendCatchUp(Room& room, ConnId to, int side);
  void DropSeat(Room& room, int index, int64_t nowMs);
  void Leave(Conn& c);
  void TellWatching(Room& room);
  void NewSecret(uint8_t secret[SecretLength]);
  void TakeInput(Conn& c, const Message& m);
  void CheckHash(Conn& c, const Message& m);
  // True when a match ended in the ticks it stepped.
  bool StepRoom(Room& room);
  void EndRoom(Room& room, EndReason reason, const std::string& why, ConnId except);
  void StoreReplay(Room& room, std::string& path);
  std::string OfferedName(const Room& room) const;
  void Drop(Conn& c, EndReason reason, const std::string& text);
  std::string NewCode();

  ServerLimits limits_;
  ServerOutput& out_;
  SimFactory makeSim_;
  std::string replayDir_;
  std::unique_ptr<ReplayFolder> replays_;  // none without a replay folder
  bool offerReplayLinks_ = false;
  RandomSource random_;
  char shard_ = 0;  // 0: none
  bool draining_ = false;
  RoomCounters counters_;
  std::map<ConnId, std::unique_ptr<Conn>> conns_;
  std::map<std::string, std::unique_ptr<Room>> rooms_;
  std::vector<ConnId> quick_;  // waiting for a quick match, first come first
  // Joins that named no room, per address, in the minute since the first of them.
  struct FailedJoins {
    int64_t sinceMs = 0;
    int count = 0;
  };
  std::map<std::string, FailedJoins> failedJoins_;
};
