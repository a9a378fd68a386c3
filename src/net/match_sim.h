// The game's own match behind the online interface: the step library, two-player mode,
// the end of a match checked after every tick.
#pragma once
#include <memory>

#include "court/match_state.h"
#include "court/state_codec.h"
#include "court/step.h"
#include "court/tick_events.h"
#include "net/sim.h"

class MatchSim : public NetSim {
 public:
  void Reset() override;
  void Save(int slot) override { slots_[slot] = state_; }
  void Load(int slot) override { state_ = slots_[slot]; }
  void Advance(uint8_t buttons1, uint8_t buttons2, bool replaying) override;
  uint64_t Hash() const override { return HashState(state_); }
  std::vector<uint8_t> Encode() const override;
  bool Decode(const uint8_t* data, size_t size) override;
  SimView View() const override;
  bool MatchEnded(uint8_t& points1, uint8_t& points2) const override;

  const MatchState& State() const { return state_; }
  // Puts a saved match back, as if nothing had been stepped since.
  void Restore(const MatchState& state) {
    state_ = state;
    events_.Clear();
    ended_ = false;
  }
  // The last tick's events, and whether it was a tick stepped again (whose sounds were played).
  const TickEvents& Events() const { return events_; }
  bool Replaying() const { return replaying_; }

 private:
  MatchState state_ = FirstMatchState();
  MatchState slots_[SlotCount] = {};
  TickEvents events_ = {};
  bool replaying_ = false;
  bool ended_ = false;
  uint8_t points_[2] = {};
};

// The joystick buttons of a trace script that stand for both sides' buttons in two-player mode.
uint32_t TwoPlayerButtons(uint8_t buttons1, uint8_t buttons2);

std::unique_ptr<NetSim> MakeMatchSim();
