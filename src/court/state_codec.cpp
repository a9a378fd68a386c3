// A match state as bytes, the same on every machine, and the hash two runs compare.
#include "court/state_codec.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "court/contact.h"
#include "court/geometry.h"

namespace {

// Every field of a match once, in the encoding's order. `visit(field, hashed)`.
template <typename Player, typename Visit>
void VisitPlayer(Player& p, Visit& visit) {
  visit(p.rightSlot, true);
  visit(p.leftSlot, true);
  visit(p.jumpSlot, true);
  visit(p.state, true);
  visit(p.x, true);
  visit(p.y, true);
  visit(p.minX, true);
  visit(p.maxX, true);
  visit(p.animIndex, true);
  visit(p.frame, true);
  visit(p.animDelay, true);
  visit(p.jumpCounter, true);
  visit(p.hitTimer, true);
  visit(p.hitPose, true);
}

template <typename Match, typename Visit>
void VisitFields(Match& m, Visit& visit) {
  visit(m.ball.state, true);
  visit(m.ball.x, true);
  visit(m.ball.y, true);
  visit(m.ball.serveX, true);
  visit(m.ball.serveY, true);
  visit(m.ball.angle, true);
  visit(m.ball.spin, false);
  visit(m.ball.timer, true);
  visit(m.ball.vy, true);
  visit(m.ball.vx, true);
  visit(m.ball.speed, true);
  visit(m.ball.alpha, true);
  VisitPlayer(m.player1, visit);
  VisitPlayer(m.player2, visit);
  visit(m.scoreboard.points1, true);
  visit(m.scoreboard.points2, true);
  visit(m.touchCounter, true);
  visit(m.mode, true);
  visit(m.switchRequested, true);
}

template <typename T>
uint32_t Bits(const T& value) {
  static_assert(sizeof(T) == 4, "every field is 4 bytes");
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

template <typename T>
void FromBits(uint32_t bits, T& value) {
  std::memcpy(&value, &bits, 4);
}

struct Writer {
  uint8_t* out;
  template <typename T>
  void operator()(const T& field, bool) {
    const uint32_t v = Bits(field);
    for (int i = 0; i < 4; ++i) *out++ = static_cast<uint8_t>(v >> (8 * i));
  }
};

struct Reader {
  const uint8_t* in;
  template <typename T>
  void operator()(T& field, bool) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(*in++) << (8 * i);
    FromBits(v, field);
  }
};

struct Hasher {
  uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a offset basis
  void Byte(uint8_t b) {
    hash ^= b;
    hash *= 0x100000001b3u;
  }
  template <typename T>
  void operator()(const T& field, bool hashed) {
    if (!hashed) return;
    const uint32_t v = Bits(field);
    for (int i = 0; i < 4; ++i) Byte(static_cast<uint8_t>(v >> (8 * i)));
  }
};

// Bounds a little beyond what play reaches, so that no step of a decoded state can
// overflow: positions stay far inside the range where the head test's squares fit an int.
constexpr float PositionBound = 10000.0f;
constexpr float VelocityBound = 1000.0f;
constexpr float AngleBound = 100000.0f;
constexpr int32_t ScoreBound = 1000000;

bool Within(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }
bool Near(float v, float bound) { return std::isfinite(v) && std::fabs(v) <= bound; }

// The frames of an animation row before its -1.
int RowLength(PlayerState state) {
  const int32_t* row = AnimationTable[static_cast<int>(state)];
  int n = 0;
  while (n < 15 && row[n] != -1) ++n;
  return n;
}

bool PlayerIsValid(const Player& p, int number) {
  Player fresh{};
  CreatePlayer(fresh, number);
  // The slots and the walking range are fixed per player.
  if (p.rightSlot != fresh.rightSlot || p.leftSlot != fresh.leftSlot || p.jumpSlot != fresh.jumpSlot) return false;
  if (p.minX != fresh.minX || p.maxX != fresh.maxX) return false;
  const int32_t state = static_cast<int32_t>(p.state);
  if (!Within(state, 0, 3)) return false;
  // Indexes into the animation table; the row's -1 must still lie ahead.
  if (!Within(p.animIndex, 0, RowLength(p.state) - 1)) return false;
  if (!Within(p.frame, 0, 9) || !Within(p.animDelay, 0, 5)) return false;
  if (!Within(p.hitPose, 0, 3) || !Within(p.hitTimer, 0, 20)) return false;
  // Inside its walking range, between a jump's top and the ground, on a jump's clock.
  return Within(p.x, p.minX, p.maxX) && Within(p.y, Ground - 130, Ground) && Within(p.jumpCounter, -20, 25);
}

bool BallIsValid(const Ball& b) {
  if (!Within(static_cast<int32_t>(b.state), 0, 3)) return false;
  if (!Near(b.x, PositionBound) || !Near(b.y, PositionBound)) return false;
  if (!Near(b.vx, VelocityBound) || !Near(b.vy, VelocityBound) || !Near(b.angle, AngleBound)) return false;
  // The spin is a cosine; contacts keep the speed between 2 and 6.
  if (!Near(b.spin, 1.0f) || !(b.speed >= 2.0f && b.speed <= 6.0f)) return false;
  if (b.serveX != 150 && b.serveX != 470) return false;
  if (b.serveY != 280) return false;
  return Within(b.timer, 0, FadeTicks) && Within(b.alpha, -1, 255);
}

}  // namespace

void EncodeState(const MatchState& match, uint8_t* out) {
  out[0] = static_cast<uint8_t>(StateEncodingVersion & 0xFF);
  out[1] = static_cast<uint8_t>(StateEncodingVersion >> 8);
  Writer writer{out + 2};
  VisitFields(match, writer);
}

bool StateIsValid(const MatchState& m) {
  if (!BallIsValid(m.ball) || !PlayerIsValid(m.player1, 1) || !PlayerIsValid(m.player2, 2)) return false;
  if (!Within(m.scoreboard.points1, 0, ScoreBound) || !Within(m.scoreboard.points2, 0, ScoreBound)) return false;
  if (!Within(m.touchCounter, 0, TouchLimit)) return false;
  if (!Within(static_cast<int32_t>(m.mode), 0, 1)) return false;
  return Within(m.switchRequested, 0, 1);
}

bool DecodeState(const uint8_t* bytes, size_t size, MatchState& match) {
  if (!bytes || size != EncodedStateSize) return false;
  const uint16_t version = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
  if (version != StateEncodingVersion) return false;
  MatchState decoded{};
  Reader reader{bytes + 2};
  VisitFields(decoded, reader);
  if (!StateIsValid(decoded)) return false;
  match = decoded;
  return true;
}

uint64_t HashState(const MatchState& match) {
  Hasher hasher;
  hasher.Byte(static_cast<uint8_t>(StateEncodingVersion & 0xFF));
  hasher.Byte(static_cast<uint8_t>(StateEncodingVersion >> 8));
  VisitFields(match, hasher);
  return hasher.hash;
}
