// The protocol's messages: each encoder's bytes parse back to the same fields; codes and limits.
#include <gtest/gtest.h>

#include <cstring>

#include "net/protocol.h"

namespace {

// The bytes stay alive: a parsed payload points into them.
std::vector<uint8_t> kept;
Message Parsed(std::vector<uint8_t> bytes) {
  kept = std::move(bytes);
  Message m;
  EXPECT_EQ(ParseMessage(kept.data(), kept.size(), m), ParseResult::Ok);
  return m;
}

TEST(Protocol, EveryMessageParsesBackToItsFields) {
  const char code[] = "K7PQ2M";
  uint8_t buttons[] = {1, 2, 4, 7, 0};
  Message m = Parsed(EncodeHello());
  EXPECT_EQ(m.kind, Kind::Hello);
  EXPECT_EQ(m.version, ProtocolVersion);
  m = Parsed(EncodeJoin(code));
  EXPECT_EQ(std::string(m.code, RoomCodeLength), code);
  m = Parsed(EncodeRoom(2, code));
  EXPECT_EQ(m.side, 2);
  EXPECT_EQ(std::string(m.code, RoomCodeLength), code);
  m = Parsed(EncodeInput(Kind::PeerInput, 1, 0x01020304, buttons, 5));
  EXPECT_EQ(m.kind, Kind::PeerInput);
  EXPECT_EQ(m.tick, 0x01020304u);
  EXPECT_EQ(m.count, 5);
  EXPECT_EQ(std::memcmp(m.buttons, buttons, 5), 0);
  std::vector<uint8_t> withHash = EncodeInput(Kind::Input, 2, 40, buttons, 3);
  AppendHash(withHash, 30, 0x0102030405060708ull, 250);
  m = Parsed(withHash);
  EXPECT_EQ(m.tick, 40u);
  EXPECT_EQ(m.count, 3);
  EXPECT_TRUE(m.hasHash);
  EXPECT_EQ(m.hashTick, 30u);
  EXPECT_EQ(m.hash, 0x0102030405060708ull);
  EXPECT_EQ(m.advantage, 250);
  std::vector<uint8_t> withTiming = EncodeInput(Kind::PeerInput, 1, 40, buttons, 1);
  AppendTiming(withTiming, -7);
  m = Parsed(withTiming);
  EXPECT_TRUE(m.hasTiming);
  EXPECT_FALSE(m.hasHash);
  EXPECT_EQ(m.advantage, -7);
  m = Parsed(EncodeHash(77, 0x8877665544332211ull, -123));
  EXPECT_TRUE(m.hasHash);
  EXPECT_EQ(m.hashTick, 77u);
  EXPECT_EQ(m.tick, 77u);
  EXPECT_EQ(m.hash, 0x8877665544332211ull);
  EXPECT_EQ(m.advantage, -123);
  m = Parsed(EncodeStamp(Kind::Pong, 0xfffffff0u));
  EXPECT_EQ(m.stamp, 0xfffffff0u);
  uint8_t state[] = {9, 8, 7};
  m = Parsed(EncodeState(500, state, 3));
  EXPECT_EQ(m.tick, 500u);
  ASSERT_EQ(m.payloadSize, 3u);
  EXPECT_EQ(m.payload[2], 7);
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
  };
  for (const Case& c : cases) {
    Message m;
    EXPECT_EQ(ParseMessage(c.bytes.data(), c.bytes.size(), m), c.result)
        << "bytes starting " << (c.bytes.empty() ? -1 : c.bytes[0]) << ", size " << c.bytes.size();
  }
}

TEST(Protocol, AnotherVersionsHelloSaysWhichVersion) {
  std::vector<uint8_t> hello = EncodeHello(7);
  hello.push_back(42);  // a later version may say more
  Message m;
  EXPECT_EQ(ParseMessage(hello.data(), hello.size(), m), ParseResult::BadVersion);
  EXPECT_EQ(m.version, 7);
}

TEST(Protocol, RoomCodesUseOnlyTheirAlphabet) {
  EXPECT_TRUE(ValidRoomCode("ABCDEF", 6));
  EXPECT_TRUE(ValidRoomCode("234567", 6));
  EXPECT_FALSE(ValidRoomCode("ABCDE", 5));
  for (const char* lookAlike : {"ABCDE0", "ABCDEO", "ABCDE1", "ABCDEI", "ABCDEL", "abcdef"}) {
    EXPECT_FALSE(ValidRoomCode(lookAlike, 6)) << lookAlike;
  }
}

}  // namespace
