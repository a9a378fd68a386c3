// Light clients: one match played ahead with the real step, replayed to many rooms without
// stepping, so that one process can stand in for thousands of players' machines.
#pragma once
#include <cstdint>
#include <vector>

#include "net/sim.h"

// Both sides' buttons for every tick of a match, and what the real step makes of them: the
// hash after each tick and the matches each tick ended. Index 0 is the first state.
struct RecordedMatch {
  std::vector<uint8_t> buttons1, buttons2;
  std::vector<uint64_t> hashes;
  std::vector<uint8_t> ended;  // 1 when the tick ended a match
  std::vector<uint8_t> points1, points2;
  uint32_t Ticks() const { return static_cast<uint32_t>(hashes.size() - 1); }
};

// Plays `ticks` ticks with the step, each side held by the bot's rule seeded with seed1 and seed2
// (both reading the true match, as if there were no link between them).
RecordedMatch RecordMatch(uint64_t seed1, uint64_t seed2, uint32_t ticks);

// The match behind a light client: it knows where in the record it stands and gives the record's
// hash for it, as long as every tick was stepped with the record's buttons. A tick stepped with
// others (a prediction, before its rollback) leaves the record; the state the client would then
// have is unknown, so its hash is one the server can never agree with. A confirmed tick is always
// stepped again with the true buttons, so only a client that strays itself is caught.
class LightSim : public NetSim {
 public:
  explicit LightSim(const RecordedMatch& match) : match_(match) {}
  void Reset() override { at_ = Position{}; }
  void Save(int slot) override { slots_[slot] = at_; }
  void Load(int slot) override { at_ = slots_[slot]; }
  void Advance(uint8_t buttons1, uint8_t buttons2, bool replaying) override;
  uint64_t Hash() const override;
  // No state to give: nothing of the client sends one.
  std::vector<uint8_t> Encode() const override { return {}; }
  // The server's state (a spectator's start, a repair): taken when it is the record's at the
  // tick ExpectState named, refused otherwise.
  bool Decode(const uint8_t* data, size_t size) override;
  // Nowhere: a light client measures no corrections.
  SimView View() const override { return SimView{}; }
  bool MatchEnded(uint8_t& points1, uint8_t& points2) const override;

  // The tick of the state the next Decode gets (read from the message that carries it).
  void ExpectState(uint32_t tick) { expected_ = tick; }
  // The buttons the record holds for `side` at `tick` (none past its end).
  uint8_t Buttons(int side, uint32_t tick) const;
  bool OnRecord() const { return at_.onRecord; }

 private:
  struct Position {
    uint32_t tick = 0;
    bool onRecord = true;
  };
  const RecordedMatch& match_;
  Position at_, slots_[SlotCount];
  uint32_t expected_ = 0;
};
