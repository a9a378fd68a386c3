// The online client's rollback core: a state machine fed by the server's messages and the local
// clock's 10 ms beats; it owns no thread, socket or timer, so any transport can drive it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/protocol.h"
#include "net/sim.h"

// Neither side runs more than this many ticks past the last tick whose inputs it has from
// the other side; beyond it the client waits a tick instead of drifting further ahead.
constexpr int MaxTicksAhead = 40;
// Confirmed ticks whose number is a multiple of this have their hash sent to the server,
// riding on the next buttons to go.
constexpr int HashInterval = 10;
constexpr int PingIntervalMs = 500;
// A server that sends nothing for this long (it answers every ping) is taken as gone.
constexpr int ServerSilenceMs = 4000;
// Until its first answer, a server may take this long: opening the connection is part of it,
// and TCP's retries of a lost SYN alone come after 1, 3 and 7 s.
constexpr int FirstAnswerMs = 15000;
// Local buttons act this many ticks later: 0 up to the first round trip, 1 up to the
// second, 2 above, so a long link trades a little delay for shallower rollbacks.
constexpr int InputDelayRttMs[2] = {140, 240};
// Buttons that changed go to the server on the beat that made them; unchanged ones wait until
// this many ticks have gathered (or another message goes first). The other side predicts them
// as held anyway, so waiting costs it nothing but a later confirmation, and a server carries
// a third of the messages.
constexpr int InputHoldTicks = 5;
// A player in a room whose server is silent this long has lost its connection: it connects
// again and presents its rejoin secret (the server keeps the seat a while).
constexpr int DropSilenceMsClient = 3000;
// Reconnecting: an attempt every 250 ms for the first 5 s, then every second, each given up
// after 1 s without an answer; after 30 s the client gives up.
constexpr int RetryFastMs = 250, RetrySlowMs = 1000, RetryFastForMs = 5000, AttemptMs = 1000, GiveUpMs = 30000;
// A spectator steps the server's confirmed ticks this far behind the newest it has, so that
// the picture runs smoothly between the server's messages.
constexpr int WatchLagTicks = 10;
// A player alone in the quick-match queue this long is told so.
constexpr int LonelyMs = 30000;

// Reconnecting comes last, so the other phases keep their numbers (the page counts them).
enum class ClientPhase { Idle, Connecting, Waiting, Playing, Ended, Reconnecting };

// How the client's session ended, beyond the server's own reasons (EndReason).
enum class ClientEnd { None, Server, ConnectionLost, ServerSilent, ProtocolError };

// What the client asked the server for.
enum class ClientRole { None, Host, Guest, Quick, Spectator, Returning };

struct MatchResult {
  uint32_t tick;
  uint8_t points1, points2;
};

struct ClientStats {
  int64_t ticks = 0;
  int64_t rollbacks = 0;
  std::vector<int64_t> rollbackDepths = std::vector<int64_t>(MaxTicksAhead + 2);  // count per depth
  int64_t stallTicks = 0, stalls = 0;                    // waits at MaxTicksAhead: ticks, and runs of them
  int64_t syncWaits = 0;                                 // single ticks given up to keep in step with the other side
  float maxCorrectionPlayer = 0, maxCorrectionBall = 0;  // pixels a rollback moved them
  int64_t stateLoads = 0;                                // the server's state loaded after a hash mismatch
  int inputDelay = 0, maxInputDelay = 0;
  int rttMs = -1;
  int64_t payloadSent = 0, payloadReceived = 0, messagesSent = 0, messagesReceived = 0;
};

class ClientCore {
 public:
  explicit ClientCore(NetSim& sim);

  // Each queues the hello and the request; the transport opens a connection to Path() and
  // sends what TakeOutgoing gives.
  void Host(int64_t nowMs);
  void Join(const char code[RoomCodeLength], int64_t nowMs);
  void Quick(int64_t nowMs);
  void Watch(const char code[RoomCodeLength], int64_t nowMs);
  // A player coming back with the secret a server gave it (a reloaded page).
  void Rejoin(const char code[RoomCodeLength], const uint8_t secret[SecretLength], int64_t nowMs);
  // The WebSocket path for the connection to open now: /ws/create, /ws/join/CODE, ...
  std::string Path() const;
  // One whole message from the server.
  void Receive(const uint8_t* data, size_t size, int64_t nowMs);
  // The transport lost the connection (closed by the server, refused, reset). A player with a
  // seat starts reconnecting instead of ending.
  void TransportClosed();
  // While reconnecting: true when the transport should give up its connection and open a new
  // one to Path(); the hello and the rejoin are queued for it.
  bool Reconnect(int64_t nowMs);
  // The network is back (the browser said so): the next attempt goes at once, not on schedule.
  void RetryNow();
  // The transport's connection opened (its WebSocket handshake is done). While reconnecting, an
  // attempt that has not opened by the time the next is due is given up for it; one that has
  // opened gets AttemptMs for the server's answer.
  void TransportOpened();
  // One beat of the local 10 ms clock, with the local player's held buttons (ButtonLeft...).
  // Returns 1 when a tick was stepped, 0 when waiting (not playing, or a stall).
  int Beat(uint8_t localButtons, int64_t nowMs);
  // Leaves the room: tells the server, ends here.
  void Leave();

  // Messages for the server, oldest first; the transport takes them. Buttons of the ticks
  // stepped since the last call go out as one message when they changed or have waited
  // InputHoldTicks.
  std::vector<std::vector<uint8_t>> TakeOutgoing();

  ClientPhase Phase() const { return phase_; }
  ClientEnd End() const { return end_; }
  EndReason ServerReason() const { return serverReason_; }
  const std::string& EndText() const { return endText_; }
  int Side() const { return side_; }
  const char* Code() const { return code_; }
  ClientRole Role() const { return role_; }
  bool Queued() const { return queued_; }
  // In the quick-match queue this long (0 when not queued).
  int64_t QueuedMs() const { return queued_ ? nowMs_ - queuedSinceMs_ : 0; }
  int Watching() const { return watching_; }
  // Seconds the other side's seat is still kept after its connection dropped; -1 while it plays.
  int PeerDroppedSeconds() const;
  bool HasSecret() const { return hasSecret_; }
  const uint8_t* Secret() const { return secret_; }
  const std::string& ReplayName() const { return replayName_; }
  int Reconnects() const { return reconnects_; }
  uint32_t Tick() const { return tick_; }
  uint32_t ConfirmedTick() const { return confirmed_; }
  const ClientStats& Stats() const { return stats_; }
  const std::vector<MatchResult>& ServerResults() const { return serverResults_; }
  const std::vector<MatchResult>& LocalResults() const { return localResults_; }
  // Called once for every confirmed tick, in order, with the hash of the state after it.
  std::function<void(uint32_t tick, uint64_t hash)> onConfirmed;
  // The same ticks with both sides' buttons (side 1's, side 2's): what a copy of the room's
  // replay keeps. A player back from a drop, or a spectator who came in late, skips the ticks
  // it never had: the first tick after a gap is not the one after the last.
  std::function<void(uint32_t tick, uint8_t buttons1, uint8_t buttons2)> onConfirmedButtons;

 private:
  // States and what stepping assumed: back to the oldest unconfirmed tick, MaxTicksAhead.
  static constexpr int Ring = NetSim::SlotCount;
  static_assert(Ring > MaxTicksAhead + 1, "a rollback reaches back MaxTicksAhead ticks");
  // Buttons: the other side may be up to the server's bound ahead of this one.
  static constexpr int InputRing = 256;
  static int Slot(uint32_t tick) { return static_cast<int>(tick % Ring); }
  static int InputSlot(uint32_t tick) { return static_cast<int>(tick % InputRing); }
  uint8_t Remote(uint32_t tick) const;
  void Send(std::vector<uint8_t> message);
  void FlushInput();
  void Finish(ClientEnd end, EndReason reason, std::string text);
  int StepBeat(uint8_t localButtons);
  void StepTick(uint32_t tick, bool replaying);
  void Rollback(uint32_t from);
  void LoadServerState(uint32_t tick, const uint8_t* data, size_t size);
  void TakePeerInput(const Message& m);
  void TakeOwnInput(const Message& m);
  void TakeSteps(const Message& m);
  void Resume(const Message& m);
  void WatchFrom(const Message& m);
  int StepWatched();
  void StartReconnecting();
  void Begin(ClientRole role, int64_t nowMs);
  void Confirm();
  void SendLocalInput(uint8_t buttons);
  void QueueHash(uint32_t tick, uint64_t hash, int16_t advantage);
  void TakePeerTiming(int16_t advantage);
  void AdaptInputDelay();

  NetSim& sim_;
  ClientPhase phase_ = ClientPhase::Idle;
  ClientEnd end_ = ClientEnd::None;
  EndReason serverReason_ = EndReason::BadMessage;
  std::string endText_;
  int side_ = 0;
  char code_[RoomCodeLength + 1] = {};
  ClientRole role_ = ClientRole::None;
  bool queued_ = false;
  int64_t queuedSinceMs_ = 0;
  int watching_ = 0;
  int peerDroppedSeconds_ = -1;
  int64_t peerDroppedAtMs_ = 0;
  bool hasSecret_ = false;
  uint8_t secret_[SecretLength] = {};
  std::string replayName_;
  // Reconnecting: since when, the current attempt's start (-1: none), and whether the server
  // has answered it. Until the resumed state has the buttons the server holds, no beat steps.
  int64_t droppedAtMs_ = 0, attemptAtMs_ = -1;
  bool attemptLive_ = false, attemptOpen_ = false, answered_ = false, resuming_ = false;
  uint32_t ownUntil_ = 0, localBeforeDrop_ = 0;
  int reconnects_ = 0;
  // A spectator: both sides' confirmed buttons, up to watchedUntil_.
  uint32_t watchedUntil_ = 0;
  uint8_t watched1_[InputRing] = {}, watched2_[InputRing] = {};
  std::vector<std::vector<uint8_t>> outgoing_;
  uint32_t batchFirst_ = 0;  // local buttons not yet in a message: ticks batchFirst_...lastLocal_
  int batchCount_ = 0;
  bool batchChanged_ = false;  // the batch holds a tick whose buttons differ from the tick before
  bool hashWaiting_ = false;   // a confirmed tick's hash, for the next Input
  uint32_t hashTick_ = 0;
  uint64_t hashValue_ = 0;
  int16_t hashAdvantage_ = 0;

  uint32_t tick_ = 0;        // the state is the one after this tick
  uint32_t lastLocal_ = 0;   // local buttons are known up to this tick
  uint32_t lastRemote_ = 0;  // the other side's are known up to this tick
  uint32_t confirmed_ = 0;   // reported through onConfirmed up to this tick
  uint8_t local_[InputRing] = {};
  uint8_t remote_[InputRing] = {};
  uint8_t usedRemote_[Ring] = {};  // what the stepped tick assumed for the other side
  uint64_t hash_[Ring] = {};
  MatchResult ended_[Ring] = {};  // tick 0: no match ended at that tick

  int64_t lastReceiveMs_ = 0, lastPingMs_ = 0, nowMs_ = 0;
  int rttSmoothedMs_ = -1;
  bool stalling_ = false;
  int syncWaitsDue_ = 0;
  int64_t advantageSum_ = 0;  // tenths of a tick, over the beats since the last hash
  int advantageBeats_ = 0;
  std::vector<MatchResult> serverResults_, localResults_;
  ClientStats stats_;
};
