// The protocol's messages: each encoder's bytes parse back to the same fields; codes and limits.
#include <gtest/gtest.h>

#include <cstring>

#include "net/protocol.h"

namespace {

// The bytes stay alive: a parsed payload points into them.
std::vector<uint8_t> kept;
// Takes the bytes by value and moves them into the shared buffer, so each call replaces the bytes
// behind the previous message. A payload must therefore be compared before the next call. The
// check is EXPECT because ASSERT can't be used in a function that returns a value, so after a
// failed parse the message is still returned and the caller's checks run on it.
Message Parsed(std::vector<uint8_t> bytes) {
  kept = std::move(bytes);
  Message m;
  EXPECT_EQ(ParseMessage(kept.data(), kept.size(), m), ParseResult::Ok);
  return m;
}

// A round trip proves only that encoder and parser agree with each other: a layout changed the
// same way in both would still pass. The values are picked so that a swapped, shortened or
// sign-stripped field comes back different.
TEST(Protocol, EveryMessageParsesBackToItsFields) {
  const char code[] = "K7PQ2M";
  uint8_t buttons[] = {1, 2, 4, 7, 0};
  Message m = Parsed(EncodeHello());
  EXPECT_EQ(m.kind, Kind::Hello);
  EXPECT_EQ(m.version, ProtocolVersion);
  m = Parsed(EncodeJoin(code));
  EXPECT_EQ(std::string(m.code, RoomCodeLength), code);
  uint8_t secret[SecretLength];
  // Neighbouring bytes differ, so a secret copied from the wrong offset fails the memcmp.
  for (int i = 0; i < SecretLength; ++i) secret[i] = static_cast<uint8_t>(0xf0 + i);
  m = Parsed(EncodeRoom(2, code, secret));
  EXPECT_EQ(m.side, 2);
  EXPECT_EQ(std::string(m.code, RoomCodeLength), code);
  EXPECT_EQ(std::memcmp(m.secret, secret, SecretLength), 0);
  // The secret may be left out: the message still parses and its last secret byte reads as 0.
  m = Parsed(EncodeRoom(0, code));
  EXPECT_EQ(m.side, 0);
  EXPECT_EQ(m.secret[SecretLength - 1], 0);
  m = Parsed(EncodeWatch(code));
  EXPECT_EQ(m.kind, Kind::Watch);
  EXPECT_EQ(std::string(m.code, RoomCodeLength), code);
  m = Parsed(EncodeRejoin(code, secret));
  EXPECT_EQ(m.kind, Kind::Rejoin);
  EXPECT_EQ(std::string(m.code, RoomCodeLength), code);
  EXPECT_EQ(std::memcmp(m.secret, secret, SecretLength), 0);
  m = Parsed(EncodeStart("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
  // The payload is a pointer and a length, so the string is built from both and no terminator is
  // relied on.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.payload), m.payloadSize), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  // An empty text is a valid message, not a bad length.
  m = Parsed(EncodeStart(""));
  EXPECT_EQ(m.payloadSize, 0u);
  // Differs from the first side's buttons at every position, so exchanging the two sides would
  // fail.
  const uint8_t other[] = {4, 4, 0, 1, 2};
  // 70000 doesn't fit in 16 bits: a tick cut to two bytes would come back as 4464.
  m = Parsed(EncodeSteps(70000, buttons, other, 5));
  EXPECT_EQ(m.kind, Kind::Steps);
  EXPECT_EQ(m.tick, 70000u);
  EXPECT_EQ(m.count, 5);
  EXPECT_EQ(std::memcmp(m.buttons, buttons, 5), 0);
  EXPECT_EQ(std::memcmp(m.buttons2, other, 5), 0);
  // 300 needs more than one byte, where it would come back as 44.
  m = Parsed(EncodeWatching(300));
  EXPECT_EQ(m.spectators, 300);
  m = Parsed(EncodePeerDropped(20));
  EXPECT_EQ(m.seconds, 20);
  for (Kind bare : {Kind::Quick, Kind::Queued, Kind::PeerBack}) EXPECT_EQ(Parsed(EncodeBare(bare)).kind, bare);
  const uint8_t encoding[] = {5, 6};
  // The last own tick, 1040, lies past the state's tick, 1000. The opposite order, 9 after 10, is
  // refused in the bad bytes below.
  m = Parsed(EncodeResume(1000, 1040, encoding, 2));
  EXPECT_EQ(m.tick, 1000u);
  EXPECT_EQ(m.ownLast, 1040u);
  ASSERT_EQ(m.payloadSize, 2u);
  EXPECT_EQ(m.payload[1], 6);
  m = Parsed(EncodeInput(Kind::OwnInput, 2, 1001, buttons, 2));
  EXPECT_EQ(m.kind, Kind::OwnInput);
  EXPECT_EQ(m.count, 2);
  // The tick's four bytes all differ, so an encoder and parser that disagree on byte order can't
  // pass.
  m = Parsed(EncodeInput(Kind::PeerInput, 1, 0x01020304, buttons, 5));
  EXPECT_EQ(m.kind, Kind::PeerInput);
  EXPECT_EQ(m.tick, 0x01020304u);
  EXPECT_EQ(m.count, 5);
  EXPECT_EQ(std::memcmp(m.buttons, buttons, 5), 0);
  // The hash is appended to a finished input message and has its own tick: 30 here, while the
  // buttons start at 40. Neither may overwrite the other.
  std::vector<uint8_t> withHash = EncodeInput(Kind::Input, 2, 40, buttons, 3);
  AppendHash(withHash, 30, 0x0102030405060708ull, 250);
  m = Parsed(withHash);
  EXPECT_EQ(m.tick, 40u);
  EXPECT_EQ(m.count, 3);
  EXPECT_TRUE(m.hasHash);
  EXPECT_EQ(m.hashTick, 30u);
  EXPECT_EQ(m.hash, 0x0102030405060708ull);
  // 250 is too large for a signed byte, and the negative advantages further down need a sign, so
  // the field must be both signed and wider than 8 bits.
  EXPECT_EQ(m.advantage, 250);
  // Timing alone sets the advantage but must not claim a hash; the two flags tell a reader which
  // fields were filled.
  std::vector<uint8_t> withTiming = EncodeInput(Kind::PeerInput, 1, 40, buttons, 1);
  AppendTiming(withTiming, -7);
  m = Parsed(withTiming);
  EXPECT_TRUE(m.hasTiming);
  EXPECT_FALSE(m.hasHash);
  EXPECT_EQ(m.advantage, -7);
  // A hash sent by itself has no buttons, so its one tick is reported in both tick fields.
  m = Parsed(EncodeHash(77, 0x8877665544332211ull, -123));
  EXPECT_TRUE(m.hasHash);
  EXPECT_EQ(m.hashTick, 77u);
  EXPECT_EQ(m.tick, 77u);
  EXPECT_EQ(m.hash, 0x8877665544332211ull);
  EXPECT_EQ(m.advantage, -123);
  // The stamp uses the whole unsigned 32-bit range, including values above the signed maximum.
  m = Parsed(EncodeStamp(Kind::Pong, 0xfffffff0u));
  EXPECT_EQ(m.stamp, 0xfffffff0u);
  uint8_t state[] = {9, 8, 7};
  m = Parsed(EncodeState(500, state, 3));
  EXPECT_EQ(m.tick, 500u);
  ASSERT_EQ(m.payloadSize, 3u);
  EXPECT_EQ(m.payload[2], 7);
  // Unequal points show which side each score belongs to.
  m = Parsed(EncodeMatchOver(900, 15, 11));
  EXPECT_EQ(m.points1, 15);
  EXPECT_EQ(m.points2, 11);
  m = Parsed(EncodePeerTiming(-40));
  EXPECT_EQ(m.advantage, -40);
  m = Parsed(EncodeEnd(EndReason::RoomFull, "full"));
  EXPECT_EQ(m.reason, EndReason::RoomFull);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.payload), m.payloadSize), "full");
}

TEST(Protocol, BadBytesAreNamed) {
  struct Case {
    std::vector<uint8_t> bytes;
    ParseResult result;
  };
  // Where a message has several faults, the expected result fixes which is named. A hello of
  // version 9 with extra bytes is BadVersion, not BadLength, and a count of 65 with no buttons
  // behind it is BadValue, so the range is judged before the size. A count of 2 with one button is
  // in range and therefore BadLength. In the wrap case, tick 0xffffffff plus a count of 1 would
  // become 0 in 32 bits.
  const Case cases[] = {
      {{}, ParseResult::Empty},
      {{0x00}, ParseResult::UnknownKind},
      {{0xff, 1}, ParseResult::UnknownKind},
      {{0x02, 0}, ParseResult::BadLength},
      {{0x01, 'P', 'V', 'N', 'A', 1}, ParseResult::BadLength},
      {{0x01, 'P', 'V', 'N', 'A', ProtocolVersion, 0, 0}, ParseResult::BadLength},
      {{0x01, 'P', 'V', 'N', 'B', 1, 0}, ParseResult::BadMagic},
      {{0x01, 'P', 'V', 'N', 'A', 9, 0, 1, 2, 3}, ParseResult::BadVersion},
      {{0x03, 'a', 'b', 'c', 'd', 'e', 'f'}, ParseResult::BadValue},
      {{0x03, 'A', 'B', 'C', 'D', 'E', 'I'}, ParseResult::BadValue},
      {{0x03, 'A', 'B', 'C', 'D', 'E', 0}, ParseResult::BadValue},
      {{0x10, 3, 1, 0, 0, 0, 1, 0}, ParseResult::BadValue},              // side 3
      {{0x10, 1, 0, 0, 0, 0, 1, 0}, ParseResult::BadValue},              // tick 0
      {{0x10, 1, 1, 0, 0, 0, 0}, ParseResult::BadValue},                 // no buttons
      {{0x10, 1, 1, 0, 0, 0, 65}, ParseResult::BadValue},                // more than a batch
      {{0x10, 1, 1, 0, 0, 0, 2, 0}, ParseResult::BadLength},             // one button short
      {{0x10, 1, 1, 0, 0, 0, 1, 8}, ParseResult::BadValue},              // a fourth button
      {{0x10, 1, 0xff, 0xff, 0xff, 0xff, 1, 0}, ParseResult::BadValue},  // would wrap
      {{0x10, 1, 1, 0, 0, 0, 1, 0, 9, 9}, ParseResult::BadLength},       // a timing is not a client's
      {{0x10, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0}, ParseResult::BadValue},  // hash of tick 0
      {{0x83, 1, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0}, ParseResult::BadLength},  // a hash is not the server's
      {{0x11, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0}, ParseResult::BadValue},
      {{0x11, 1, 0, 0, 0}, ParseResult::BadLength},
      {{0x85, 1, 0, 0, 0}, ParseResult::BadLength},
      {{0x8f}, ParseResult::BadLength},
      {{0x81, 3, 'A', 'B', 'C', 'D', 'E', 'F', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       ParseResult::BadValue},                                   // side 3
      {{0x81, 1, 'A', 'B', 'C', 'D', 'E', 'F'}, ParseResult::BadLength},  // no secret
      {{0x06, 'A', 'B', 'C', 'D', 'E', 'F', 1, 2, 3}, ParseResult::BadLength},  // a secret cut short
      {{0x89, 1, 0, 0, 0, 2, 0, 0, 0}, ParseResult::BadLength},  // side 2's buttons short
      {{0x89, 1, 0, 0, 0, 1, 0, 8}, ParseResult::BadValue},      // a fourth button
      {{0x89, 0, 0, 0, 0, 1, 0, 0}, ParseResult::BadValue},      // tick 0
      {{0x8d, 10, 0, 0, 0, 9, 0, 0, 0, 1}, ParseResult::BadValue},  // its own buttons end before the state
      {{0x8d, 10, 0, 0, 0, 10, 0, 0, 0}, ParseResult::BadLength},   // no state
      {{0x8e, 1, 1, 0, 0, 0, 1, 0, 0, 0}, ParseResult::BadLength},  // no timing on its own buttons
      {{0x04, 0}, ParseResult::BadLength},
  };
  for (const Case& c : cases) {
    Message m;
    // The -1 keeps the empty case from reading a first byte, and makes the expression an int, so
    // 0x10 prints as 16 and not as a control character.
    EXPECT_EQ(ParseMessage(c.bytes.data(), c.bytes.size(), m), c.result)
        << "bytes starting " << (c.bytes.empty() ? -1 : c.bytes[0]) << ", size " << c.bytes.size();
  }
}

TEST(Protocol, AnotherVersionsHelloSaysWhichVersion) {
  std::vector<uint8_t> hello = EncodeHello(7);
  hello.push_back(42);  // a later version may say more
  Message m;
  EXPECT_EQ(ParseMessage(hello.data(), hello.size(), m), ParseResult::BadVersion);
  // The version is filled in even though parsing failed, so a caller can still report it.
  EXPECT_EQ(m.version, 7);
}

// Each request has its path, and a path names one request (with a valid code where it takes one).
TEST(Protocol, PathsSayWhatAConnectionIsFor) {
  struct Case {
    const char* path;
    Purpose purpose;
  };
  // Matching is exact: a trailing slash, a code of five or seven characters, lower case and a
  // dotted path all give Unknown.
  const Case cases[] = {
      {"/ws/create", Purpose::Create},        {"/ws/quick", Purpose::Quick},
      {"/ws/join/K7PQ2M", Purpose::Join},     {"/ws/watch/K7PQ2M", Purpose::Watch},
      {"/ws/rejoin/K7PQ2M", Purpose::Rejoin}, {"/", Purpose::Unknown},
      {"/ws/create/", Purpose::Unknown},      {"/ws/join/K7PQ2", Purpose::Unknown},
      {"/ws/join/K7PQ2MM", Purpose::Unknown}, {"/ws/join/k7pq2m", Purpose::Unknown},
      {"/ws/watch/", Purpose::Unknown},       {"/ws/join/../create", Purpose::Unknown},
  };
  for (const Case& c : cases) {
    const ConnectionPath p = ParseConnectionPath(c.path);
    EXPECT_EQ(p.purpose, c.purpose) << c.path;
    // Only a recognised path can be rebuilt, and it must come back character for character from
    // the parsed purpose and code.
    if (c.purpose != Purpose::Unknown) {
      EXPECT_EQ(PathFor(p.purpose, p.code), c.path);
      EXPECT_STRNE(PurposeName(p.purpose), "nothing");
    }
  }
  // The base ends in a slash and the path starts with one, yet the result has a single slash
  // there. A prefix in the base, as in the second case, is kept.
  EXPECT_EQ(ConnectionUrl("ws://example.org:7373/", "/ws/quick"), "ws://example.org:7373/ws/quick");
  EXPECT_EQ(ConnectionUrl("wss://example.org/parvona/", "/ws/create"), "wss://example.org/parvona/ws/create");
}

TEST(Protocol, RoomCodesUseOnlyTheirAlphabet) {
  EXPECT_TRUE(ValidRoomCode("ABCDEF", 6));
  EXPECT_TRUE(ValidRoomCode("234567", 6));
  // Each of these letters is allowed; only the length is wrong.
  EXPECT_FALSE(ValidRoomCode("ABCDE", 5));
  // The first five all start with the accepted ABCDE, so the last character alone causes the
  // refusal. The lower-case code shows that letters are not folded to upper case.
  for (const char* lookAlike : {"ABCDE0", "ABCDEO", "ABCDE1", "ABCDEI", "ABCDEL", "abcdef"}) {
    EXPECT_FALSE(ValidRoomCode(lookAlike, 6)) << lookAlike;
  }
}

}  // namespace
