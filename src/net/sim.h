// What online play needs from the match: save, load, step without side effects, hash, encode.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Where the pieces a player sees are, for measuring how far a correction moves them.
struct SimView {
  float x[3] = {};  // player 1, player 2, ball
  float y[3] = {};
};

// The online side of a match, in the shape rollback wants: the current state, numbered save
// slots, and a step that reports whether it ended a match. One instance per client or room.
class NetSim {
 public:
  virtual ~NetSim() = default;
  // Back to a room's first state (tick 0).
  virtual void Reset() = 0;
  virtual void Save(int slot) = 0;  // slot in [0, SlotCount)
  virtual void Load(int slot) = 0;
  // One tick with both players' buttons (ButtonLeft/Right/Jump bits); a match that reaches its
  // end after the tick is replaced by the next at once. `replaying`: a tick stepped again,
  // whose effects (sounds) were already given.
  virtual void Advance(uint8_t buttons1, uint8_t buttons2, bool replaying) = 0;
  virtual uint64_t Hash() const = 0;
  virtual std::vector<uint8_t> Encode() const = 0;
  // False (and the state unchanged) when the bytes are not a state of this version.
  virtual bool Decode(const uint8_t* data, size_t size) = 0;
  virtual SimView View() const = 0;
  // Set by the last Advance: the points of the match it ended (else both 0 and false).
  virtual bool MatchEnded(uint8_t& points1, uint8_t& points2) const = 0;
  static constexpr int SlotCount = 64;
};
