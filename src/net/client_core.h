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

enum class ClientPhase { Idle, Connecting, Waiting, Playing, Ended };

// How the client's session ended, beyond the server's own reasons (EndReason).
enum class ClientEnd { None, Server, ConnectionLost, ServerSilent, ProtocolError };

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

  void Host(int64_t nowMs);
  void Join(const char code[RoomCodeLength], int64_t nowMs);
  // One whole message from the server.
  void Receive(const uint8_t* data, size_t size, int64_t nowMs);
  // The transport lost the connection (closed by the server, refused, reset).
  void TransportClosed();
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
  uint32_t Tick() const { return tick_; }
  uint32_t ConfirmedTick() const { return confirmed_; }
  const ClientStats& Stats() const { return stats_; }
  const std::vector<MatchResult>& ServerResults() const { return serverResults_; }
  const std::vector<MatchResult>& LocalResults() const { return localResults_; }
  // Called once for every confirmed tick, in order, with the hash of the state after it.
  std::function<void(uint32_t tick, uint64_t hash)> onConfirmed;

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
