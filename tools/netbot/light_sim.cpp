// Light clients: a match recorded once with the step, replayed by position.
#include "light_sim.h"

#include "court/state_codec.h"
#include "net/match_sim.h"
#include "policy.h"

RecordedMatch RecordMatch(uint64_t seed1, uint64_t seed2, uint32_t ticks) {
  RecordedMatch r;
  MatchSim sim;
  sim.Reset();
  BotPolicy side1(1, seed1), side2(2, seed2);
  r.buttons1.assign(1, 0);
  r.buttons2.assign(1, 0);
  r.hashes.assign(1, sim.Hash());
  r.ended.assign(1, 0);
  r.points1.assign(1, 0);
  r.points2.assign(1, 0);
  for (uint32_t t = 1; t <= ticks; ++t) {
    const uint8_t b1 = side1.Buttons(sim.State()), b2 = side2.Buttons(sim.State());
    sim.Advance(b1, b2, false);
    uint8_t p1 = 0, p2 = 0;
    r.buttons1.push_back(b1);
    r.buttons2.push_back(b2);
    r.hashes.push_back(sim.Hash());
    r.ended.push_back(sim.MatchEnded(p1, p2) ? 1 : 0);
    r.points1.push_back(p1);
    r.points2.push_back(p2);
  }
  return r;
}

void LightSim::Advance(uint8_t buttons1, uint8_t buttons2, bool) {
  ++at_.tick;
  at_.onRecord = at_.onRecord && at_.tick <= match_.Ticks() && buttons1 == match_.buttons1[at_.tick] &&
                 buttons2 == match_.buttons2[at_.tick];
}

uint64_t LightSim::Hash() const {
  if (at_.tick > match_.Ticks()) return ~uint64_t{0};
  // Off the record the state is unknown: the record's hash turned over, which the server's will
  // not be (a confirmed tick is never off the record unless the client itself strayed).
  return at_.onRecord ? match_.hashes[at_.tick] : ~match_.hashes[at_.tick];
}

bool LightSim::Decode(const uint8_t* data, size_t size) {
  MatchState state{};
  if (expected_ > match_.Ticks() || !DecodeState(data, size, state) || HashState(state) != match_.hashes[expected_]) {
    return false;
  }
  at_ = Position{expected_, true};
  return true;
}

bool LightSim::MatchEnded(uint8_t& points1, uint8_t& points2) const {
  const bool ended = at_.onRecord && at_.tick <= match_.Ticks() && match_.ended[at_.tick];
  points1 = ended ? match_.points1[at_.tick] : 0;
  points2 = ended ? match_.points2[at_.tick] : 0;
  return ended;
}

uint8_t LightSim::Buttons(int side, uint32_t tick) const {
  if (tick > match_.Ticks()) return 0;
  return side == 1 ? match_.buttons1[tick] : match_.buttons2[tick];
}
