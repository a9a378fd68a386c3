// The online client's rollback core: predicts the other side, steps again when its buttons arrive.
#include "net/client_core.h"

#include <algorithm>
#include <cmath>
#include <utility>

ClientCore::ClientCore(NetSim& sim) : sim_(sim) {}

void ClientCore::Host(int64_t nowMs) {
  nowMs_ = lastReceiveMs_ = lastPingMs_ = nowMs;
  phase_ = ClientPhase::Connecting;
  Send(EncodeHello());
  Send(EncodeCreate());
}

void ClientCore::Join(const char code[RoomCodeLength], int64_t nowMs) {
  nowMs_ = lastReceiveMs_ = lastPingMs_ = nowMs;
  phase_ = ClientPhase::Connecting;
  Send(EncodeHello());
  Send(EncodeJoin(code));
}

void ClientCore::Leave() {
  if (phase_ == ClientPhase::Ended) return;
  Send(EncodeBare(Kind::Bye));
  Finish(ClientEnd::Server, EndReason::PeerLeft, "you left the room");
}

std::vector<std::vector<uint8_t>> ClientCore::TakeOutgoing() {
  if (batchChanged_ || batchCount_ >= InputHoldTicks) FlushInput();
  return std::exchange(outgoing_, {});
}

void ClientCore::FlushInput() {
  if (batchCount_ == 0) return;
  uint8_t batch[MaxInputBatch];
  for (int i = 0; i < batchCount_; ++i) batch[i] = local_[InputSlot(batchFirst_ + static_cast<uint32_t>(i))];
  int count = batchCount_;
  batchCount_ = 0;
  batchChanged_ = false;
  std::vector<uint8_t> input = EncodeInput(Kind::Input, static_cast<uint8_t>(side_), batchFirst_, batch, count);
  if (hashWaiting_) {
    hashWaiting_ = false;
    AppendHash(input, hashTick_, hashValue_, hashAdvantage_);
  }
  Send(std::move(input));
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
  if (phase_ == ClientPhase::Ended) return;
  phase_ = ClientPhase::Ended;
  end_ = end;
  serverReason_ = reason;
  endText_ = std::move(text);
}

void ClientCore::TransportClosed() {
  Finish(ClientEnd::ConnectionLost, EndReason::BadMessage, "the connection to the server was lost");
}

uint8_t ClientCore::Remote(uint32_t tick) const {
  // Predicted as the last buttons known from the other side.
  return remote_[InputSlot(std::min(tick, lastRemote_))];
}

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
  if (sim_.MatchEnded(result.points1, result.points2)) result.tick = tick;
  ended_[Slot(tick)] = result;
}

void ClientCore::Rollback(uint32_t from) {
  SimView before = sim_.View();
  sim_.Load(Slot(from - 1));
  for (uint32_t t = from; t <= tick_; ++t) StepTick(t, true);
  SimView after = sim_.View();
  int depth = static_cast<int>(tick_ - from + 1);
  ++stats_.rollbacks;
  ++stats_.rollbackDepths[static_cast<size_t>(std::min(depth, MaxTicksAhead + 1))];
  int other = side_ == 1 ? 1 : 0;
  auto moved = [&](int i) { return std::hypot(after.x[i] - before.x[i], after.y[i] - before.y[i]); };
  stats_.maxCorrectionPlayer = std::max(stats_.maxCorrectionPlayer, moved(other));
  stats_.maxCorrectionBall = std::max(stats_.maxCorrectionBall, moved(2));
}

void ClientCore::Confirm() {
  uint32_t upTo = std::min(lastRemote_, tick_);
  for (uint32_t t = confirmed_ + 1; t <= upTo; ++t) {
    uint64_t hash = hash_[Slot(t)];
    if (onConfirmed) onConfirmed(t, hash);
    if (ended_[Slot(t)].tick == t) localResults_.push_back(ended_[Slot(t)]);
    if (t % HashInterval == 0) {
      int average = advantageBeats_ ? static_cast<int>(advantageSum_ / advantageBeats_) : 0;
      advantageSum_ = 0;
      advantageBeats_ = 0;
      QueueHash(t, hash, static_cast<int16_t>(std::clamp(average, -30000, 30000)));
    }
  }
  confirmed_ = std::max(confirmed_, upTo);
}

void ClientCore::TakePeerInput(const Message& m) {
  if (m.side != 3 - side_ || m.tick != lastRemote_ + 1) {
    Finish(ClientEnd::ProtocolError, EndReason::BadMessage, "the server sent the other side's buttons out of order");
    return;
  }
  uint32_t firstWrong = 0;
  for (uint32_t i = 0; i < m.count; ++i) {
    uint32_t t = m.tick + i;
    remote_[InputSlot(t)] = m.buttons[i];
    if (t <= tick_ && firstWrong == 0 && usedRemote_[Slot(t)] != m.buttons[i]) firstWrong = t;
  }
  lastRemote_ += m.count;
  // A later prediction that matched may no longer match: the last known buttons changed.
  if (firstWrong == 0 && lastRemote_ < tick_ && usedRemote_[Slot(lastRemote_ + 1)] != remote_[InputSlot(lastRemote_)]) {
    firstWrong = lastRemote_ + 1;
  }
  if (firstWrong != 0) Rollback(firstWrong);
  Confirm();
}

void ClientCore::LoadServerState(uint32_t tick, const uint8_t* data, size_t size) {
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
    for (uint32_t t = tick + 1; t <= tick_; ++t) StepTick(t, true);
  }
}

void ClientCore::Receive(const uint8_t* data, size_t size, int64_t nowMs) {
  if (phase_ == ClientPhase::Ended) return;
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
      side_ = m.side;
      std::copy(m.code, m.code + RoomCodeLength, code_);
      if (phase_ == ClientPhase::Connecting) phase_ = ClientPhase::Waiting;
      break;
    case Kind::Start:
      if (phase_ == ClientPhase::Waiting) {
        phase_ = ClientPhase::Playing;
        sim_.Reset();
        sim_.Save(0);
        hash_[0] = sim_.Hash();
      }
      break;
    case Kind::PeerInput:
      if (phase_ != ClientPhase::Playing) break;
      TakePeerInput(m);
      if (m.hasTiming && phase_ == ClientPhase::Playing) TakePeerTiming(m.advantage);
      break;
    case Kind::Pong: {
      int sample = static_cast<int>(static_cast<uint32_t>(nowMs) - m.stamp);
      if (sample >= 0 && sample < 60000) {
        rttSmoothedMs_ = rttSmoothedMs_ < 0 ? sample : (rttSmoothedMs_ * 7 + sample) / 8;
        stats_.rttMs = rttSmoothedMs_;
        AdaptInputDelay();
      }
      break;
    }
    case Kind::State:
      if (phase_ == ClientPhase::Playing) LoadServerState(m.tick, m.payload, m.payloadSize);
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
  if (advantageBeats_ == 0) return;
  // Half the difference is how far this side runs ahead of the midpoint; give up a tick
  // when that is more than one and a half.
  int mine = static_cast<int>(advantageSum_ / advantageBeats_);
  if ((mine - advantage) / 2 >= 15) syncWaitsDue_ = 1;
}

void ClientCore::AdaptInputDelay() {
  int delay = 0;
  while (delay < 2 && rttSmoothedMs_ > InputDelayRttMs[delay]) ++delay;
  stats_.inputDelay = delay;
  stats_.maxInputDelay = std::max(stats_.maxInputDelay, delay);
}

void ClientCore::SendLocalInput(uint8_t buttons) {
  uint32_t target = tick_ + 1 + static_cast<uint32_t>(stats_.inputDelay);
  // When the delay shrank, these ticks already have buttons.
  for (uint32_t t = lastLocal_ + 1; t <= target; ++t) {
    if (batchCount_ == MaxInputBatch) FlushInput();
    if (batchCount_ == 0) batchFirst_ = t;
    if (t == 1 || buttons != local_[InputSlot(t - 1)]) batchChanged_ = true;
    local_[InputSlot(t)] = buttons;
    ++batchCount_;
    lastLocal_ = t;
  }
}

int ClientCore::Beat(uint8_t localButtons, int64_t nowMs) {
  nowMs_ = nowMs;
  if (phase_ == ClientPhase::Idle || phase_ == ClientPhase::Ended) return 0;
  bool answered = phase_ != ClientPhase::Connecting;
  if (nowMs - lastReceiveMs_ > (answered ? ServerSilenceMs : FirstAnswerMs)) {
    Finish(ClientEnd::ServerSilent, EndReason::PeerUnresponsive,
           answered ? "the server stopped answering" : "the server did not answer");
    return 0;
  }
  int stepped = phase_ == ClientPhase::Playing ? StepBeat(localButtons) : 0;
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
    ++stats_.stallTicks;
    if (!stalling_) ++stats_.stalls;
    stalling_ = true;
    FlushInput();  // waiting anyway: held buttons would only keep the other side waiting too
    return 0;
  }
  stalling_ = false;
  if (syncWaitsDue_ > 0) {
    --syncWaitsDue_;
    ++stats_.syncWaits;
    return 0;
  }
  SendLocalInput(localButtons);
  if (lastLocal_ < next) return 0;  // cannot happen: the input above reaches at least `next`
  StepTick(next, false);
  tick_ = next;
  ++stats_.ticks;
  advantageSum_ += 10 * (static_cast<int64_t>(tick_) - static_cast<int64_t>(lastRemote_));
  ++advantageBeats_;
  Confirm();
  return 1;
}
