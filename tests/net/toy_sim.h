// A small deterministic stand-in for the match behind the online interface: its state mixes
// every tick's buttons, so any tick stepped with other buttons gives another hash.
#pragma once
#include <cstring>
#include <memory>

#include "net/protocol.h"
#include "net/sim.h"

class ToySim : public NetSim {
 public:
  struct State {
    uint64_t mix;
    int32_t x1, x2, ticks, points1, points2;
  };
  // A match ends every `matchTicks` ticks; the score is made of the mix.
  explicit ToySim(int matchTicks = 700) : matchTicks_(matchTicks) { ToySim::Reset(); }
  void Reset() override { state_ = State{1469598103934665603ull, 100, 540, 0, 0, 0}; }
  void Save(int slot) override { slots_[slot] = state_; }
  void Load(int slot) override { state_ = slots_[slot]; }
  void Advance(uint8_t b1, uint8_t b2, bool replaying) override {
    state_.mix = (state_.mix ^ (b1 | (b2 << 3))) * 1099511628211ull;
    state_.x1 += (b1 & ButtonRight ? 3 : 0) - (b1 & ButtonLeft ? 3 : 0);
    state_.x2 += (b2 & ButtonRight ? 3 : 0) - (b2 & ButtonLeft ? 3 : 0);
    ++state_.ticks;
    if (state_.ticks == divergeAt) state_.mix ^= 0x5a5a;
    ended_ = state_.ticks % matchTicks_ == 0;
    if (ended_) {
      points_[0] = static_cast<uint8_t>(state_.mix % 16);
      points_[1] = 15;
    }
    if (replaying) ++replayed;
  }
  uint64_t Hash() const override { return state_.mix ^ (static_cast<uint64_t>(state_.ticks) << 48); }
  std::vector<uint8_t> Encode() const override {
    std::vector<uint8_t> bytes(sizeof state_);
    std::memcpy(bytes.data(), &state_, sizeof state_);
    return bytes;
  }
  bool Decode(const uint8_t* data, size_t size) override {
    if (size != sizeof state_) return false;
    std::memcpy(&state_, data, size);
    return true;
  }
  SimView View() const override {
    SimView view;
    view.x[0] = static_cast<float>(state_.x1);
    view.x[1] = static_cast<float>(state_.x2);
    view.x[2] = static_cast<float>(state_.mix % 640);
    return view;
  }
  bool MatchEnded(uint8_t& p1, uint8_t& p2) const override {
    p1 = ended_ ? points_[0] : 0;
    p2 = ended_ ? points_[1] : 0;
    return ended_;
  }
  // From this tick on the state differs, as on a machine whose arithmetic went its own way.
  int32_t divergeAt = -1;

  State state_;
  int replayed = 0;

 private:
  int matchTicks_;
  State slots_[SlotCount] = {};
  bool ended_ = false;
  uint8_t points_[2] = {};
};

inline std::unique_ptr<NetSim> MakeToySim() { return std::make_unique<ToySim>(); }
