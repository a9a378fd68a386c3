// The online client's rollback core: predicts the other side, steps again when its buttons arrive.
#include "net/client_core.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Runs a player's or spectator's side of an online match without touching the transport itself:
// Receive takes the server's messages, Beat steps the simulation, and TakeOutgoing hands over what
// is to be sent. A player steps ahead on predicted buttons; when the real ones differ, Rollback
// loads a saved state and steps again, and Confirm reports the ticks for which both sides' buttons
// are known. Buttons, states and hashes sit in slots reused by tick, so the distances between tick
// counters must stay bounded. After a drop, Reconnect asks for the seat again and Resume and
// TakeOwnInput rebuild the match before play goes on.
ClientCore::ClientCore(NetSim& sim) : sim_(sim) {}

// Sets the clocks before anything is sent, so that Beat measures the server's silence from here.
// The callers add their request afterwards, which puts the hello first.
void ClientCore::Begin(ClientRole role, int64_t nowMs) {
  nowMs_ = lastReceiveMs_ = lastPingMs_ = nowMs;
  phase_ = ClientPhase::Connecting;
  role_ = role;
  Send(EncodeHello());
}

void ClientCore::Host(int64_t nowMs) {
  Begin(ClientRole::Host, nowMs);
  Send(EncodeCreate());
}

void ClientCore::Join(const char code[RoomCodeLength], int64_t nowMs) {
  Begin(ClientRole::Guest, nowMs);
  std::copy(code, code + RoomCodeLength, code_);
  Send(EncodeJoin(code));
}

void ClientCore::Quick(int64_t nowMs) {
  Begin(ClientRole::Quick, nowMs);
  Send(EncodeBare(Kind::Quick));
}

void ClientCore::Watch(const char code[RoomCodeLength], int64_t nowMs) {
  Begin(ClientRole::Spectator, nowMs);
  std::copy(code, code + RoomCodeLength, code_);
  Send(EncodeWatch(code));
}

// Skips Connecting and starts as if a connection had just dropped. With no attempt on record, the
// Reconnect at the end queues the hello and the rejoin request at once.
void ClientCore::Rejoin(const char code[RoomCodeLength], const uint8_t secret[SecretLength], int64_t nowMs) {
  nowMs_ = lastReceiveMs_ = lastPingMs_ = nowMs;
  role_ = ClientRole::Returning;
  std::copy(code, code + RoomCodeLength, code_);
  std::copy(secret, secret + SecretLength, secret_);
  hasSecret_ = true;
  StartReconnecting();
  --reconnects_;  // a page that comes back counts no drop of its own
  Reconnect(nowMs);
}

// Reconnecting comes before the role: a host whose connection dropped must go back to its room,
// not create another.
std::string ClientCore::Path() const {
  if (phase_ == ClientPhase::Reconnecting) return PathFor(Purpose::Rejoin, code_);
  switch (role_) {
    case ClientRole::Host:
      return PathFor(Purpose::Create, nullptr);
    case ClientRole::Guest:
      return PathFor(Purpose::Join, code_);
    case ClientRole::Quick:
      return PathFor(Purpose::Quick, nullptr);
    case ClientRole::Spectator:
      return PathFor(Purpose::Watch, code_);
    case ClientRole::Returning:
      return PathFor(Purpose::Rejoin, code_);
    case ClientRole::None:
      break;
  }
  return "/";
}

int ClientCore::PeerDroppedSeconds() const {
  if (peerDroppedSeconds_ < 0) return -1;
  // Counts down from the seconds the server gave: 30 received and 4500 ms passed leaves 26. It
  // rests at 0 until PeerBack sets it to -1.
  return std::max<int>(0, peerDroppedSeconds_ - static_cast<int>((nowMs_ - peerDroppedAtMs_) / 1000));
}

void ClientCore::Leave() {
  if (phase_ == ClientPhase::Ended) return;
  // The goodbye only waits in outgoing_, so the caller has to take the messages once more after
  // the phase has become Ended.
  Send(EncodeBare(Kind::Bye));
  Finish(ClientEnd::Server, EndReason::PeerLeft,
         role_ == ClientRole::Spectator ? "you stopped watching" : queued_ ? "you stopped looking" : "you left the room");
}

void ClientCore::StartReconnecting() {
  phase_ = ClientPhase::Reconnecting;
  droppedAtMs_ = nowMs_;
  // No attempt yet, so the next Reconnect starts one without waiting for an interval.
  attemptAtMs_ = -1;
  attemptLive_ = attemptOpen_ = answered_ = resuming_ = false;
  // Remembers how far this side's buttons reached, so that TakeOwnInput can tell which of them the
  // server never got.
  localBeforeDrop_ = lastLocal_;
  // What was on its way is lost with the connection; the server says what it holds.
  outgoing_.clear();
  // Only the record of what to send is dropped; the buttons themselves stay in local_ and can be
  // sent again.
  batchCount_ = 0;
  batchChanged_ = hashWaiting_ = stalling_ = false;
  syncWaitsDue_ = 0;
  ++reconnects_;
}

// Returns true when a new attempt begins, with its messages already queued. False means either to
// wait or that it has given up; the phase tells which.
bool ClientCore::Reconnect(int64_t nowMs) {
  if (phase_ != ClientPhase::Reconnecting) return false;
  nowMs_ = nowMs;
  // Counted from the drop, not from the last attempt, so even an attempt the server has answered
  // ends here.
  if (nowMs - droppedAtMs_ > GiveUpMs) {
    Finish(ClientEnd::ConnectionLost, EndReason::PeerUnresponsive, "the connection to the server was lost");
    return false;
  }
  // An attempt the server answers is given time as long as the answer keeps coming.
  if (attemptLive_ && answered_ && nowMs - lastReceiveMs_ < AttemptMs) return false;
  if (attemptAtMs_ >= 0) {
    const int64_t since = nowMs - attemptAtMs_;
    // The pace depends on how long after the drop the last attempt began: quick retries at first,
    // slower ones later.
    const int interval = attemptAtMs_ - droppedAtMs_ < RetryFastForMs ? RetryFastMs : RetrySlowMs;
    // A connection that never opened went nowhere (a lost SYN waits a second for its retry);
    // one that opened is the way back once the server answers.
    if (since < interval || (attemptLive_ && attemptOpen_ && since < AttemptMs)) return false;
  }
  // Messages left from a failed attempt must not go out ahead of the new hello.
  outgoing_.clear();
  attemptAtMs_ = lastReceiveMs_ = lastPingMs_ = nowMs;
  attemptLive_ = true;
  attemptOpen_ = answered_ = resuming_ = false;
  Send(EncodeHello());
  Send(EncodeRejoin(code_, secret_));
  return true;
}

std::vector<std::vector<uint8_t>> ClientCore::TakeOutgoing() {
  // Unchanged buttons are held back so that several ticks share a message; a change, or
  // InputHoldTicks of them, sends them now.
  if (batchChanged_ || batchCount_ >= InputHoldTicks) FlushInput();
  return std::exchange(outgoing_, {});
}

void ClientCore::RetryNow() {
  // Forgets the running attempt so that the next Reconnect starts afresh, but leaves alone one the
  // server has already answered.
  if (phase_ == ClientPhase::Reconnecting && !answered_) {
    attemptAtMs_ = -1;
    attemptLive_ = attemptOpen_ = false;
  }
}

void ClientCore::TransportOpened() {
  if (phase_ == ClientPhase::Reconnecting && attemptLive_) attemptOpen_ = true;
}

void ClientCore::FlushInput() {
  while (batchCount_ > 0) {
    uint8_t batch[MaxInputBatch];
    const int count = std::min(batchCount_, MaxInputBatch);
    for (int i = 0; i < count; ++i) batch[i] = local_[InputSlot(batchFirst_ + static_cast<uint32_t>(i))];
    std::vector<uint8_t> input = EncodeInput(Kind::Input, static_cast<uint8_t>(side_), batchFirst_, batch, count);
    // The counters move on before Send, because Send calls FlushInput itself and would otherwise
    // encode the same buttons again without end.
    batchFirst_ += static_cast<uint32_t>(count);
    batchCount_ -= count;
    if (batchCount_ == 0) batchChanged_ = false;
    if (hashWaiting_) {
      // A waiting hash rides along with buttons instead of needing its own message. The flag is
      // cleared first so that the nested flush cannot attach it twice.
      hashWaiting_ = false;
      AppendHash(input, hashTick_, hashValue_, hashAdvantage_);
    }
    Send(std::move(input));
  }
}

void ClientCore::QueueHash(uint32_t tick, uint64_t hash, int16_t advantage) {
  // One hash waits at a time: an older one still waiting goes first, on buttons if there
  // are any, else alone.
  if (hashWaiting_) {
    FlushInput();
    if (hashWaiting_) {
      hashWaiting_ = false;
      Send(EncodeHash(hashTick_, hashValue_, hashAdvantage_));
    }
  }
  hashWaiting_ = true;
  hashTick_ = tick;
  hashValue_ = hash;
  hashAdvantage_ = advantage;
}

void ClientCore::Send(std::vector<uint8_t> message) {
  FlushInput();  // keeps the messages in the order they were made
  stats_.payloadSent += static_cast<int64_t>(message.size());
  ++stats_.messagesSent;
  outgoing_.push_back(std::move(message));
}

void ClientCore::Finish(ClientEnd end, EndReason reason, std::string text) {
  // The first ending stands: a connection that closes after the server's End message does not
  // replace its reason or text.
  if (phase_ == ClientPhase::Ended) return;
  phase_ = ClientPhase::Ended;
  end_ = end;
  serverReason_ = reason;
  endText_ = std::move(text);
}

void ClientCore::TransportClosed() {
  // Only this attempt failed. The times of the drop and of the attempt stay, so the retry pace and
  // the final limit carry on.
  if (phase_ == ClientPhase::Reconnecting) {
    attemptLive_ = attemptOpen_ = answered_ = resuming_ = false;
    return;
  }
  // A player's seat outlives its connection: the server keeps it for the rejoin secret.
  if (phase_ == ClientPhase::Playing && hasSecret_ && role_ != ClientRole::Spectator) {
    StartReconnecting();
    return;
  }
  Finish(ClientEnd::ConnectionLost, EndReason::BadMessage, "the connection to the server was lost");
}

uint8_t ClientCore::Remote(uint32_t tick) const {
  // Predicted as the last buttons known from the other side.
  return remote_[InputSlot(std::min(tick, lastRemote_))];
}

// Steps one tick from the state sim_ holds, which must be that of tick - 1, and saves the result:
// a slot holds the state after its tick. The remote buttons used are kept too, so that
// TakePeerInput can later compare them with the real ones.
void ClientCore::StepTick(uint32_t tick, bool replaying) {
  uint8_t other = Remote(tick);
  uint8_t mine = local_[InputSlot(tick)];
  if (side_ == 1) {
    sim_.Advance(mine, other, replaying);
  } else {
    sim_.Advance(other, mine, replaying);
  }
  sim_.Save(Slot(tick));
  usedRemote_[Slot(tick)] = other;
  hash_[Slot(tick)] = sim_.Hash();
  MatchResult result{0, 0, 0};
  // The tick stays 0 when no match ended here, which Confirm relies on. Stepping again overwrites
  // an ending that only a wrong prediction had produced.
  if (sim_.MatchEnded(result.points1, result.points2)) result.tick = tick;
  ended_[Slot(tick)] = result;
}

// Steps again from the first wrongly predicted tick up to the present. With tick_ at 105 and from
// at 103, it loads the state after 102 and repeats 103 to 105, a depth of 3. The state of from - 1
// must still be in its slot.
void ClientCore::Rollback(uint32_t from) {
  SimView before = sim_.View();
  sim_.Load(Slot(from - 1));
  for (uint32_t t = from; t <= tick_; ++t) StepTick(t, true);
  SimView after = sim_.View();
  int depth = static_cast<int>(tick_ - from + 1);
  ++stats_.rollbacks;
  // Anything deeper than MaxTicksAhead shares the last counter.
  ++stats_.rollbackDepths[static_cast<size_t>(std::min(depth, MaxTicksAhead + 1))];
  int other = side_ == 1 ? 1 : 0;
  auto moved = [&](int i) { return std::hypot(after.x[i] - before.x[i], after.y[i] - before.y[i]); };
  stats_.maxCorrectionPlayer = std::max(stats_.maxCorrectionPlayer, moved(other));
  stats_.maxCorrectionBall = std::max(stats_.maxCorrectionBall, moved(2));
}

void ClientCore::Confirm() {
  // A tick is final once it has been stepped and the other side's real buttons for it are in, so
  // the lower of the two counters is the limit.
  uint32_t upTo = std::min(lastRemote_, tick_);
  for (uint32_t t = confirmed_ + 1; t <= upTo; ++t) {
    uint64_t hash = hash_[Slot(t)];
    if (onConfirmed) onConfirmed(t, hash);
    if (onConfirmedButtons) {
      const uint8_t mine = local_[InputSlot(t)], other = remote_[InputSlot(t)];
      onConfirmedButtons(t, side_ == 1 ? mine : other, side_ == 1 ? other : mine);
    }
    // Comparing the tick rules out both the 0 of an ordinary tick and an old entry left in a
    // reused slot.
    if (ended_[Slot(t)].tick == t) localResults_.push_back(ended_[Slot(t)]);
    if (t % HashInterval == 0) {
      // The mean lead in tenths of a tick since the last hash, limited below to what 16 bits hold.
      int average = advantageBeats_ ? static_cast<int>(advantageSum_ / advantageBeats_) : 0;
      advantageSum_ = 0;
      advantageBeats_ = 0;
      QueueHash(t, hash, static_cast<int16_t>(std::clamp(average, -30000, 30000)));
    }
  }
  // Never goes back. After Resume, tick_ can lie below confirmed_, and the ticks stepped again are
  // then not reported a second time.
  confirmed_ = std::max(confirmed_, upTo);
}

void ClientCore::TakePeerInput(const Message& m) {
  // Sides are 1 and 2, so 3 - side_ is the other one. A gap or a repeat would leave ticks with
  // wrong buttons, so the run must follow on exactly.
  if (m.side != 3 - side_ || m.tick != lastRemote_ + 1) {
    Finish(ClientEnd::ProtocolError, EndReason::BadMessage, "the server sent the other side's buttons out of order");
    return;
  }
  uint32_t firstWrong = 0;
  for (uint32_t i = 0; i < m.count; ++i) {
    uint32_t t = m.tick + i;
    remote_[InputSlot(t)] = m.buttons[i];
    // Only ticks already stepped can have been guessed wrong, and the earliest is enough, because
    // Rollback repeats everything after it. With tick_ at 105, buttons for 101 to 103 and a
    // difference at 102, it starts from 102.
    if (t <= tick_ && firstWrong == 0 && usedRemote_[Slot(t)] != m.buttons[i]) firstWrong = t;
  }
  lastRemote_ += m.count;
  // A later prediction that matched may no longer match: the last known buttons changed.
  if (firstWrong == 0 && lastRemote_ < tick_ && usedRemote_[Slot(lastRemote_ + 1)] != remote_[InputSlot(lastRemote_)]) {
    firstWrong = lastRemote_ + 1;
  }
  // lastRemote_ has already moved on, so the repeated ticks use the new buttons. Confirm comes
  // after, so that it reports corrected hashes.
  if (firstWrong != 0) Rollback(firstWrong);
  Confirm();
}

void ClientCore::LoadServerState(uint32_t tick, const uint8_t* data, size_t size) {
  // A state older than what is confirmed, or too far behind tick_, is refused before Decode is
  // tried.
  if (tick < confirmed_ || tick + MaxTicksAhead < tick_ || !sim_.Decode(data, size)) {
    Finish(ClientEnd::ProtocolError, EndReason::BadMessage, "the server sent a state this client cannot use");
    return;
  }
  ++stats_.stateLoads;
  sim_.Save(Slot(tick));
  hash_[Slot(tick)] = sim_.Hash();
  ended_[Slot(tick)] = MatchResult{0, 0, 0};
  if (tick >= tick_) {
    tick_ = tick;
    lastLocal_ = std::max(lastLocal_, tick);
  } else {
    // An older state is brought back to the present: a state for 98 with tick_ at 100 repeats 99
    // and 100.
    for (uint32_t t = tick + 1; t <= tick_; ++t) StepTick(t, true);
  }
}

// A returning player starts again from the server's state; its own buttons that the server
// holds come next (OwnInput), and those it made before the drop that never arrived go again.
void ClientCore::Resume(const Message& m) {
  // The subtraction is unsigned, so an ownLast before the state's tick wraps to a huge number and
  // fails the same test.
  if (!sim_.Decode(m.payload, m.payloadSize) || m.ownLast - m.tick > static_cast<uint32_t>(InputRing / 2)) {
    Finish(ClientEnd::ProtocolError, EndReason::BadMessage, "the server sent a state this client cannot use");
    return;
  }
  ++stats_.stateLoads;
  sim_.Save(Slot(m.tick));
  hash_[Slot(m.tick)] = sim_.Hash();
  ended_[Slot(m.tick)] = MatchResult{0, 0, 0};
  // All three restart at the state's tick, so the other side's next buttons must begin at the tick
  // after it.
  tick_ = lastRemote_ = lastLocal_ = m.tick;
  confirmed_ = std::max(confirmed_, m.tick);
  ownUntil_ = m.ownLast;
  // Leads measured before the drop say nothing about the new connection.
  advantageSum_ = 0;
  advantageBeats_ = 0;
  resuming_ = true;
  // The server holds no buttons past the state, so no OwnInput is needed and the return can finish
  // here.
  if (lastLocal_ == ownUntil_) TakeOwnInput(m);
}

void ClientCore::TakeOwnInput(const Message& m) {
  if (m.kind == Kind::OwnInput) {
    if (!resuming_ || m.side != side_ || m.tick != lastLocal_ + 1 || lastLocal_ + m.count > ownUntil_) {
      Finish(ClientEnd::ProtocolError, EndReason::BadMessage, "the server sent this side's buttons out of order");
      return;
    }
    for (uint32_t i = 0; i < m.count; ++i) local_[InputSlot(m.tick + i)] = m.buttons[i];
    lastLocal_ += m.count;
  }
  // More of this side's buttons are still to come; the phase stays Reconnecting until the last has
  // arrived.
  if (lastLocal_ != ownUntil_) return;
  // Buttons made before the drop that the server never got: the same ones go again, so that
  // every tick this client confirmed stays as it was.
  if (localBeforeDrop_ > lastLocal_ && localBeforeDrop_ - lastLocal_ < static_cast<uint32_t>(InputRing / 2)) {
    // With the server holding up to 120 and the drop after 126, ticks 121 to 126 go again, six in
    // all. They are still in local_, and batchChanged_ makes the next TakeOutgoing send them.
    batchFirst_ = lastLocal_ + 1;
    batchCount_ = static_cast<int>(localBeforeDrop_ - lastLocal_);
    batchChanged_ = true;
    lastLocal_ = localBeforeDrop_;
  }
  localBeforeDrop_ = 0;
  resuming_ = attemptLive_ = attemptOpen_ = answered_ = false;
  attemptAtMs_ = -1;
  phase_ = ClientPhase::Playing;
}

// A spectator starts from the server's newest state and steps what the server confirms.
void ClientCore::WatchFrom(const Message& m) {
  if (!sim_.Decode(m.payload, m.payloadSize)) {
    Finish(ClientEnd::ProtocolError, EndReason::BadMessage, "the server sent a state this client cannot use");
    return;
  }
  // Steps from the server must then begin at m.tick + 1, which TakeSteps checks against
  // watchedUntil_.
  tick_ = confirmed_ = watchedUntil_ = m.tick;
  phase_ = ClientPhase::Playing;
}

void ClientCore::TakeSteps(const Message& m) {
  if (m.tick != watchedUntil_ + 1) {
    Finish(ClientEnd::ProtocolError, EndReason::BadMessage, "the server sent the match's ticks out of order");
    return;
  }
  // Falling this far behind (a hidden page) would overwrite ticks not yet stepped.
  while (watchedUntil_ + m.count - tick_ >= static_cast<uint32_t>(InputRing)) StepWatched();
  // Both sides' buttons come confirmed from the server, so a spectator predicts nothing and needs
  // no saved states.
  for (uint32_t i = 0; i < m.count; ++i) {
    watched1_[InputSlot(m.tick + i)] = m.buttons[i];
    watched2_[InputSlot(m.tick + i)] = m.buttons2[i];
  }
  watchedUntil_ += m.count;
}

int ClientCore::StepWatched() {
  const uint32_t behind = watchedUntil_ - tick_;
  // About WatchLagTicks behind: one tick a beat, two when it falls further back, all but the
  // lag at once after a long gap.
  if (behind <= static_cast<uint32_t>(WatchLagTicks)) return 0;
  // If the lag were 6, then 7 to 12 ticks behind gives one step, 13 to 30 gives two, and 40 gives
  // 34 at once, which leaves 6.
  const uint32_t steps = behind > 5u * WatchLagTicks ? behind - WatchLagTicks : behind > 2u * WatchLagTicks ? 2u : 1u;
  for (uint32_t k = 0; k < steps; ++k) {
    const uint32_t t = tick_ + 1;
    sim_.Advance(watched1_[InputSlot(t)], watched2_[InputSlot(t)], false);
    tick_ = confirmed_ = t;
    ++stats_.ticks;
    if (onConfirmed) onConfirmed(t, sim_.Hash());
    if (onConfirmedButtons) onConfirmedButtons(t, watched1_[InputSlot(t)], watched2_[InputSlot(t)]);
    MatchResult result{t, 0, 0};
    if (sim_.MatchEnded(result.points1, result.points2)) localResults_.push_back(result);
  }
  // Says that this beat moved, not by how many ticks; stats_.ticks counts those.
  return 1;
}

void ClientCore::Receive(const uint8_t* data, size_t size, int64_t nowMs) {
  if (phase_ == ClientPhase::Ended) return;
  // Whatever arrives counts as a sign of life, so the silence limits in Beat start again before
  // the message is even parsed.
  nowMs_ = lastReceiveMs_ = nowMs;
  stats_.payloadReceived += static_cast<int64_t>(size);
  ++stats_.messagesReceived;
  Message m;
  if (ParseMessage(data, size, m) != ParseResult::Ok) {
    Finish(ClientEnd::ProtocolError, EndReason::BadMessage,
           "the server sent a message this client does not understand");
    return;
  }
  switch (m.kind) {
    case Kind::Room:
      // Side 0 is the spectator's and must match the role. A player who reconnects must get the
      // same side back, unless this client has not yet been given one, as after Rejoin on a new
      // object.
      if ((m.side == 0) != (role_ == ClientRole::Spectator) ||
          (phase_ == ClientPhase::Reconnecting && side_ != 0 && m.side != side_)) {
        Finish(ClientEnd::ProtocolError, EndReason::BadMessage, "the server gave this client the wrong seat");
        break;
      }
      side_ = m.side;
      std::copy(m.code, m.code + RoomCodeLength, code_);
      if (m.side != 0) {
        std::copy(m.secret, m.secret + SecretLength, secret_);
        hasSecret_ = true;
      }
      queued_ = false;
      // Tells Reconnect to give this attempt more time and lets a Resume through. The phase stays
      // Reconnecting until the state and buttons are in.
      answered_ = true;
      if (phase_ == ClientPhase::Connecting) phase_ = ClientPhase::Waiting;
      break;
    case Kind::Queued:
      if (role_ == ClientRole::Quick && phase_ == ClientPhase::Connecting) {
        queued_ = true;
        queuedSinceMs_ = nowMs;
        phase_ = ClientPhase::Waiting;
      }
      break;
    case Kind::Start:
      replayName_.assign(reinterpret_cast<const char*>(m.payload), m.payloadSize);
      if (phase_ == ClientPhase::Waiting && role_ != ClientRole::Spectator) {
        phase_ = ClientPhase::Playing;
        sim_.Reset();
        // The state before the first tick is needed when tick 1 itself was predicted wrong:
        // Rollback(1) loads slot 0.
        sim_.Save(0);
        hash_[0] = sim_.Hash();
      }
      break;
    case Kind::Resume:
      if (phase_ == ClientPhase::Reconnecting && answered_) Resume(m);
      break;
    case Kind::OwnInput:
      if (phase_ == ClientPhase::Reconnecting) TakeOwnInput(m);
      break;
    case Kind::Steps:
      if (role_ == ClientRole::Spectator && phase_ == ClientPhase::Playing) TakeSteps(m);
      break;
    case Kind::Watching:
      watching_ = m.spectators;
      break;
    case Kind::PeerDropped:
      peerDroppedSeconds_ = m.seconds;
      peerDroppedAtMs_ = nowMs;
      break;
    case Kind::PeerBack:
      peerDroppedSeconds_ = -1;
      break;
    case Kind::PeerInput:
      if (phase_ != ClientPhase::Playing) break;
      TakePeerInput(m);
      // The phase is looked at again because TakePeerInput may just have ended the session.
      if (m.hasTiming && phase_ == ClientPhase::Playing) TakePeerTiming(m.advantage);
      break;
    case Kind::Pong: {
      // The ping carried the clock's low 32 bits. Subtracting them unsigned gives the right time
      // even when they wrapped in between; the next test drops implausible values.
      int sample = static_cast<int>(static_cast<uint32_t>(nowMs) - m.stamp);
      if (sample >= 0 && sample < 60000) {
        // The first sample counts in full, later ones for an eighth: 80 followed by 160 gives (560
        // + 160) / 8 = 90.
        rttSmoothedMs_ = rttSmoothedMs_ < 0 ? sample : (rttSmoothedMs_ * 7 + sample) / 8;
        stats_.rttMs = rttSmoothedMs_;
        AdaptInputDelay();
      }
      break;
    }
    case Kind::State:
      if (role_ == ClientRole::Spectator) {
        // Only the first state starts a spectator; once playing, it moves on by Steps alone.
        if (phase_ == ClientPhase::Waiting) WatchFrom(m);
      } else if (phase_ == ClientPhase::Playing) {
        LoadServerState(m.tick, m.payload, m.payloadSize);
      }
      break;
    case Kind::MatchOver:
      serverResults_.push_back(MatchResult{m.tick, m.points1, m.points2});
      break;
    case Kind::PeerTiming:
      TakePeerTiming(m.advantage);
      break;
    case Kind::End:
      Finish(ClientEnd::Server, m.reason, std::string(reinterpret_cast<const char*>(m.payload), m.payloadSize));
      break;
    default:
      Finish(ClientEnd::ProtocolError, EndReason::BadMessage, "the server sent a client's message");
      break;
  }
}

void ClientCore::TakePeerTiming(int16_t advantage) {
  // Without a beat since the last hash there is no mean to compare, and the division below would
  // be by zero.
  if (advantageBeats_ == 0) return;
  // Half the difference is how far this side runs ahead of the midpoint; give up a tick
  // when that is more than one and a half.
  int mine = static_cast<int>(advantageSum_ / advantageBeats_);
  // Leads are in tenths of a tick: 40 here against 8 there gives 16, so one beat is skipped.
  // Setting the count rather than adding to it keeps repeated reports from piling up waits.
  if ((mine - advantage) / 2 >= 15) syncWaitsDue_ = 1;
}

// Counts how many of the two limits the smoothed round trip exceeds, giving a delay of 0 to 2
// ticks. A longer delay gives buttons more time to arrive before they are needed, which means
// fewer rollbacks.
void ClientCore::AdaptInputDelay() {
  int delay = 0;
  while (delay < 2 && rttSmoothedMs_ > InputDelayRttMs[delay]) ++delay;
  stats_.inputDelay = delay;
  stats_.maxInputDelay = std::max(stats_.maxInputDelay, delay);
}

void ClientCore::SendLocalInput(uint8_t buttons) {
  // With tick_ at 100, a delay of 2 and buttons up to 102, only 103 is added. If the delay has
  // just grown from 0, ticks 101 to 103 all get the same buttons.
  uint32_t target = tick_ + 1 + static_cast<uint32_t>(stats_.inputDelay);
  // When the delay shrank, these ticks already have buttons.
  for (uint32_t t = lastLocal_ + 1; t <= target; ++t) {
    if (batchCount_ == MaxInputBatch) FlushInput();
    // A batch is one unbroken run of ticks, so its first tick and its length describe it fully.
    if (batchCount_ == 0) batchFirst_ = t;
    if (t == 1 || buttons != local_[InputSlot(t - 1)]) batchChanged_ = true;
    local_[InputSlot(t)] = buttons;
    ++batchCount_;
    lastLocal_ = t;
  }
}

// Called once per beat with the local buttons. Silence is judged first, so nothing is stepped on a
// connection already considered lost; while reconnecting, Reconnect does the work instead.
int ClientCore::Beat(uint8_t localButtons, int64_t nowMs) {
  nowMs_ = nowMs;
  if (phase_ == ClientPhase::Idle || phase_ == ClientPhase::Ended || phase_ == ClientPhase::Reconnecting) return 0;
  bool answered = phase_ != ClientPhase::Connecting;
  const bool seated = phase_ == ClientPhase::Playing && hasSecret_ && role_ != ClientRole::Spectator;
  // A seated player goes over to reconnecting after this silence; others can only end at the limit
  // below.
  if (seated && nowMs - lastReceiveMs_ > DropSilenceMsClient) {
    StartReconnecting();
    return 0;
  }
  if (nowMs - lastReceiveMs_ > (answered ? ServerSilenceMs : FirstAnswerMs)) {
    Finish(ClientEnd::ServerSilent, EndReason::PeerUnresponsive,
           answered ? "the server stopped answering" : "the server did not answer");
    return 0;
  }
  int stepped = 0;
  if (phase_ == ClientPhase::Playing) stepped = role_ == ClientRole::Spectator ? StepWatched() : StepBeat(localButtons);
  // After this beat's buttons: a ping takes the waiting buttons along, this beat's among them.
  if (nowMs - lastPingMs_ >= PingIntervalMs) {
    lastPingMs_ = nowMs;
    Send(EncodeStamp(Kind::Ping, static_cast<uint32_t>(nowMs)));
  }
  return stepped;
}

int ClientCore::StepBeat(uint8_t localButtons) {
  uint32_t next = tick_ + 1;
  // Signed: the other side may well be ahead of this one.
  if (static_cast<int64_t>(next) - static_cast<int64_t>(lastRemote_) > MaxTicksAhead) {
    // stallTicks counts each beat spent waiting, stalls each unbroken run of them.
    ++stats_.stallTicks;
    if (!stalling_) ++stats_.stalls;
    stalling_ = true;
    FlushInput();  // waiting anyway: held buttons would only keep the other side waiting too
    return 0;
  }
  stalling_ = false;
  if (syncWaitsDue_ > 0) {
    // Standing still for one beat lets the other side catch up by a tick. The local buttons of
    // this beat are not used.
    --syncWaitsDue_;
    ++stats_.syncWaits;
    return 0;
  }
  // Must come before StepTick, which reads this side's buttons for the tick from local_.
  SendLocalInput(localButtons);
  if (lastLocal_ < next) return 0;  // cannot happen: the input above reaches at least `next`
  StepTick(next, false);
  tick_ = next;
  ++stats_.ticks;
  // The lead in tenths of a tick: at 105 with the other side known up to 102, it adds 30. It is
  // negative when the other side is ahead.
  advantageSum_ += 10 * (static_cast<int64_t>(tick_) - static_cast<int64_t>(lastRemote_));
  ++advantageBeats_;
  // Needed here as well as in TakePeerInput: when the other side's buttons arrived early, the tick
  // just stepped is already final.
  Confirm();
  return 1;
}
