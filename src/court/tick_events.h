// What one tick did that the rest of the game hears or shows: points, headers, faults, a mode switch.
#pragma once
#include <cstdint>

enum class TickEventKind : uint8_t {
  Point,       // the ball landed: `side` scored; PointScored unless `leading` ended the match
  Header,      // player `side` headed the ball: HeaderHit
  Fault,       // too many touches: Fault, and `side` scored
  ModeSwitch,  // the mode switched and a new match began: ModeSwitch
};

struct TickEvent {
  TickEventKind kind;
  int32_t side;     // the player who scored (Point, Fault) or headed (Header); 0 for ModeSwitch
  int32_t leading;  // Point, Fault: the higher score after the point
};

// A tick's events in the order they happened. A tick holds at most a landing, two
// contacts and a mode switch; the room is fixed so a tick never allocates.
struct TickEvents {
  static constexpr int Capacity = 8;
  TickEvent items[Capacity];
  int count;

  void Clear() { count = 0; }
  void Add(TickEventKind kind, int32_t side, int32_t leading) {
    if (count < Capacity) items[count++] = TickEvent{kind, side, leading};
  }
  const TickEvent* begin() const { return items; }
  const TickEvent* end() const { return items + count; }
};

bool operator==(const TickEvent& a, const TickEvent& b);
bool operator==(const TickEvents& a, const TickEvents& b);
inline bool operator!=(const TickEvents& a, const TickEvents& b) { return !(a == b); }
