// The state's encoding and hash: byte layout, round trips, refusals, what the hash covers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "court/state_codec.h"
#include "timeline.h"

namespace {

// The state after some play: every field away from its starting value.
MatchState PlayedState() {
  // The seed is fixed, so separate calls give the same state and tests may call this more than
  // once.
  const Timeline timeline = RandomTimeline(7, GameMode::VsCpu, 3000, false);
  MatchState match = timeline.start;
  TickEvents events{};
  MatchState stepped{};
  for (size_t t = 0; t < timeline.inputs.size(); ++t) Advance(match, timeline, t, events, stepped);
  return match;
}

// EncodeState gets only a pointer, so the buffer must have its full size beforehand. Nothing here
// asks for a valid state: the refusal tests encode spoiled ones too.
std::vector<uint8_t> Encoded(const MatchState& match) {
  std::vector<uint8_t> bytes(EncodedStateSize);
  EncodeState(match, bytes.data());
  return bytes;
}

// Fields are counted from 0 after the two version bytes: field 0 starts at byte 2 and field 44 at
// byte 178. Each byte is widened before its shift, since a high byte of 0x80 or more would not fit
// a signed int once moved up 24 bits.
uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t field) {
  const size_t at = 2 + 4 * field;
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

TEST(StateCodec, VersionThenEveryFieldLittleEndianInOrder) {
  const MatchState match = FirstMatchState();
  const std::vector<uint8_t> bytes = Encoded(match);
  // Two version bytes and 45 fields of four bytes: 2 + 180.
  ASSERT_EQ(bytes.size(), 182u);
  EXPECT_EQ(bytes[0], 1);  // version 1, little-endian
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(WordAt(bytes, 0), static_cast<uint32_t>(BallState::ServeIn));
  // 500 is 1.953125 times 2 to the 8th, so the exponent bits hold 127 + 8 = 135 and the whole word
  // is 0x43FA0000.
  EXPECT_EQ(WordAt(bytes, 1), 0x43FA0000u);  // ball.x 500.0f by its bits
  EXPECT_EQ(bytes[2 + 4 * 1 + 3], 0x43);     // the high byte last
  EXPECT_EQ(WordAt(bytes, 3), 150u);         // serveX
  EXPECT_EQ(WordAt(bytes, 12), 1u);          // player 1's rightSlot
  EXPECT_EQ(WordAt(bytes, 16), 90u);         // player 1's x
  // The two players share one layout 14 fields apart, so x is field 16 for the first and 30 for
  // the second.
  EXPECT_EQ(WordAt(bytes, 30), 480u);        // player 2's x
  EXPECT_EQ(WordAt(bytes, 44), 0u);          // switchRequested, last
}

TEST(StateCodec, DecodeGivesBackWhatWasEncoded) {
  for (const MatchState& match : {FirstMatchState(), PlayedState()}) {
    MatchState decoded{};
    // The temporary vector lives until the call returns, so its data pointer stays good for the
    // decode.
    ASSERT_TRUE(DecodeState(Encoded(match).data(), EncodedStateSize, decoded));
    EXPECT_TRUE(SameState(decoded, match));
    // Stricter than comparing values: a float that came back as -0 instead of 0 would differ here.
    EXPECT_EQ(std::memcmp(&decoded, &match, sizeof match), 0);
  }
}

// One way to break a good state. The label is printed when a check fails; the lambdas capture
// nothing, so they convert to a plain function pointer.
struct BadField {
  const char* what;
  void (*spoil)(MatchState&);
};

// Each row is applied to a fresh played state and should break one rule, so that a refusal points
// at that rule. A new rule in StateIsValid needs a row here, and a new row must spoil the state
// whatever values play left in it.
const BadField badFields[] = {
    {"ball state 4", [](MatchState& m) { m.ball.state = static_cast<BallState>(4); }},
    {"ball x NaN", [](MatchState& m) { m.ball.x = std::numeric_limits<float>::quiet_NaN(); }},
    {"ball y infinite", [](MatchState& m) { m.ball.y = std::numeric_limits<float>::infinity(); }},
    {"ball vx huge", [](MatchState& m) { m.ball.vx = 3.0e9f; }},
    {"ball spin NaN", [](MatchState& m) { m.ball.spin = std::numeric_limits<float>::quiet_NaN(); }},
    {"speed beyond a contact's", [](MatchState& m) { m.ball.speed = 6.5f; }},
    {"spin beyond a cosine", [](MatchState& m) { m.ball.spin = 1.5f; }},
    {"player out of its half", [](MatchState& m) { m.player2.x = 300; }},
    {"player under the ground", [](MatchState& m) { m.player1.y = 431; }},
    {"serve anchor", [](MatchState& m) { m.ball.serveX = 151; }},
    {"serve height", [](MatchState& m) { m.ball.serveY = 0; }},
    {"ball timer", [](MatchState& m) { m.ball.timer = 129; }},
    {"ball timer below 0", [](MatchState& m) { m.ball.timer = -1; }},
    {"alpha", [](MatchState& m) { m.ball.alpha = 256; }},
    {"player state", [](MatchState& m) { m.player1.state = static_cast<PlayerState>(4); }},
    {"idle row has one frame",
     [](MatchState& m) {
       // The limit on animIndex depends on the player's state, so the state is set as well; index
       // 1 alone might be fine in a longer row.
       m.player1.state = PlayerState::Idle;
       m.player1.animIndex = 1;
     }},
    {"walk row has seven",
     [](MatchState& m) {
       // Seven frames are numbered 0 to 6, so 7 is the first index outside the row.
       m.player2.state = PlayerState::WalkLeft;
       m.player2.animIndex = 7;
     }},
    {"animation index below 0", [](MatchState& m) { m.player2.animIndex = -1; }},
    {"frame", [](MatchState& m) { m.player1.frame = 10; }},
    {"animation delay", [](MatchState& m) { m.player1.animDelay = 6; }},
    {"hit pose", [](MatchState& m) { m.player2.hitPose = 4; }},
    {"hit timer", [](MatchState& m) { m.player2.hitTimer = 21; }},
    {"slot out of the frame", [](MatchState& m) { m.player1.rightSlot = 6; }},
    {"player 2 with player 1's slots", [](MatchState& m) { m.player2.leftSlot = 0; }},
    {"walking range", [](MatchState& m) { m.player1.maxX = 700; }},
    {"player x far away", [](MatchState& m) { m.player1.x = 2000000000; }},
    {"jump counter far away", [](MatchState& m) { m.player2.jumpCounter = 2147483647; }},
    {"score below 0", [](MatchState& m) { m.scoreboard.points2 = -1; }},
    {"score far away", [](MatchState& m) { m.scoreboard.points1 = 2147483647; }},
    {"touches past the limit", [](MatchState& m) { m.touchCounter = 4000000; }},
    {"touches below 0", [](MatchState& m) { m.touchCounter = -1; }},
    {"mode", [](MatchState& m) { m.mode = static_cast<GameMode>(2); }},
    {"switch flag", [](MatchState& m) { m.switchRequested = 2; }},
};

TEST(StateCodec, DecodeRefusesWhatTheGameCannotStepAndLeavesTheTargetAlone) {
  const MatchState played = PlayedState();
  for (const BadField& bad : badFields) {
    // A new copy for each row keeps one row's damage out of the next.
    MatchState spoiled = played;
    bad.spoil(spoiled);
    // The rule is asked twice, of the state itself and of its encoded bytes, so StateIsValid and
    // DecodeState have to agree.
    EXPECT_FALSE(StateIsValid(spoiled)) << bad.what;
    // The target differs from the played state, so a decoder that wrote some fields before
    // refusing would show in the comparison below.
    MatchState target = FirstMatchState();
    EXPECT_FALSE(DecodeState(Encoded(spoiled).data(), EncodedStateSize, target)) << bad.what;
    EXPECT_TRUE(SameState(target, FirstMatchState())) << bad.what;
  }
  // Without this the refusals above would prove nothing, since the unspoiled state might already
  // be invalid.
  EXPECT_TRUE(StateIsValid(played));
}

TEST(StateCodec, DecodeRefusesWrongSizesAndVersions) {
  std::vector<uint8_t> bytes = Encoded(PlayedState());
  MatchState target = FirstMatchState();
  EXPECT_FALSE(DecodeState(nullptr, EncodedStateSize, target));
  EXPECT_FALSE(DecodeState(bytes.data(), 0, target));
  EXPECT_FALSE(DecodeState(bytes.data(), EncodedStateSize - 1, target));
  // The extra byte really exists, so only the stated size is wrong in the next call.
  bytes.push_back(0);
  EXPECT_FALSE(DecodeState(bytes.data(), EncodedStateSize + 1, target));
  bytes.pop_back();
  for (uint8_t version : {uint8_t{0}, uint8_t{2}, uint8_t{255}}) {
    bytes[0] = version;
    EXPECT_FALSE(DecodeState(bytes.data(), EncodedStateSize, target)) << int{version};
  }
  bytes[0] = 1;
  // The version is read from both bytes: 1 + 1 * 256 = 257. A decoder that looked at the first
  // byte alone would take this for version 1.
  bytes[1] = 1;  // 257
  EXPECT_FALSE(DecodeState(bytes.data(), EncodedStateSize, target));
  // One target served all the calls, so a write by any refused decode would still be visible,
  // unless a later one undid it.
  EXPECT_TRUE(SameState(target, FirstMatchState()));
}

// Bytes from a network may be anything: each is refused, or is a state the step plays on
// safely (ASan and UBSan watch this test in the sanitized build).
TEST(StateCodec, DamagedBytesAreRefusedOrSafeToStep) {
  const std::vector<uint8_t> good = Encoded(PlayedState());
  std::mt19937 rng(99);
  int accepted = 0;
  for (int round = 0; round < 20000; ++round) {
    std::vector<uint8_t> bytes = good;
    const int flips = 1 + static_cast<int>(rng() % 4);
    // Offsets start at 2 to spare the version, otherwise some rounds would be refused before any
    // field mattered. Two flips may hit the same bit and cancel out.
    for (int i = 0; i < flips; ++i)
      bytes[2 + rng() % (EncodedStateSize - 2)] ^= static_cast<uint8_t>(1u << (rng() % 8));
    MatchState match{};
    if (!DecodeState(bytes.data(), bytes.size(), match)) continue;
    ++accepted;
    ASSERT_TRUE(StateIsValid(match));
    TickEvents events{};
    TickInput input = QuietInput();
    for (int t = 0; t < 50; ++t) {
      // Any 32 bits may be held, including ones that belong to no button. A mode switch is asked
      // for about once in 40 ticks, so many of the 50-tick runs cross one.
      input.buttons = static_cast<uint32_t>(rng());
      input.switchRequested = static_cast<uint8_t>(rng() % 40 == 0);
      Step(match, input, events);
    }
  }
  // A floor of 1000 in 20000 rounds keeps the test from passing because everything was refused.
  EXPECT_GT(accepted, 1000) << "small changes to plausible values are accepted";
}

TEST(StateHash, CoversEveryFieldButTheSpin) {
  // The loop below reaches fields as words at 4 * field, which holds only for this size. A new
  // field changes this count, the loop's end and the encoded size.
  static_assert(sizeof(MatchState) == 45 * 4, "45 four-byte fields, no padding");
  const MatchState played = PlayedState();
  const uint64_t hash = HashState(played);
  // A position in the struct, so a field added ahead of the spin moves it.
  const size_t spinField = 6;
  for (size_t field = 0; field < 45; ++field) {
    MatchState changed = played;
    uint32_t word;
    std::memcpy(&word, reinterpret_cast<const char*>(&changed) + 4 * field, 4);
    // The smallest change there is: an integer moves by one, a float by its last bit. A hash that
    // rounded floats would miss it.
    word ^= 1u;
    std::memcpy(reinterpret_cast<char*>(&changed) + 4 * field, &word, 4);
    if (field == spinField)
      EXPECT_EQ(HashState(changed), hash) << "the spin only draws";
    else
      EXPECT_NE(HashState(changed), hash) << "field " << field;
  }
  // Same values, same hash, whatever else the memory around them held.
  MatchState copy;
  std::memset(&copy, 0xAB, sizeof copy);
  copy = played;
  EXPECT_EQ(HashState(copy), hash);
}

}  // namespace
