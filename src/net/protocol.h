// The online protocol's messages: one per WebSocket binary frame, little-endian, versioned.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A client of another version is refused with a message that names both.
constexpr uint16_t ProtocolVersion = 2;
// "PVNA": the first bytes of a hello, so a stray client is told apart from an old one.
constexpr uint8_t HelloMagic[4] = {'P', 'V', 'N', 'A'};
constexpr int RoomCodeLength = 6;
// An input message carries at most this many consecutive ticks.
constexpr int MaxInputBatch = 64;

// A player's buttons for one tick: bit 0 left, bit 1 right, bit 2 jump.
constexpr uint8_t ButtonLeft = 1, ButtonRight = 2, ButtonJump = 4, ButtonMask = 7;

enum class Kind : uint8_t {
  // client to server
  Hello = 0x01,   // magic[4], version u16
  Create = 0x02,  // (nothing)
  Join = 0x03,    // code[6]
  Input = 0x10,   // side u8, first tick u32, count u8, buttons[count], [a Hash's body]
  Hash = 0x11,    // tick u32, hash u64, advantage i16 (tenths of a tick)
  Ping = 0x12,    // stamp u32
  Bye = 0x13,     // (nothing)
  // server to client
  Room = 0x81,        // side u8, code[6]
  Start = 0x82,       // (nothing): tick 1 may be stepped
  PeerInput = 0x83,   // side u8, first tick u32, count u8, buttons[count], [a PeerTiming's body]
  Pong = 0x84,        // stamp u32
  State = 0x85,       // tick u32, the match state's canonical encoding
  MatchOver = 0x86,   // tick u32, points1 u8, points2 u8
  PeerTiming = 0x87,  // advantage i16: the other side's, as it reported it
  End = 0x8F,         // reason u8, text (UTF-8, the rest of the message)
};

// Why a room or a connection ended; the text of End says it for people.
enum class EndReason : uint8_t {
  PeerLeft = 1,
  PeerUnresponsive = 2,
  ServerShutdown = 3,
  WrongVersion = 4,
  NoSuchRoom = 5,
  RoomFull = 6,
  TooManyRooms = 7,
  BadMessage = 8,
  Flood = 9,
  NotReading = 10,
  Idle = 11,
  WrongSide = 12,
  TooFarAhead = 13,
  TooLarge = 14,
  TooManyTries = 15,  // too many codes that name no room, from one address
};

// One parsed message. Only the fields of its kind are set.
struct Message {
  Kind kind = Kind::Hello;
  uint16_t version = 0;
  char code[RoomCodeLength] = {};
  uint8_t side = 0;
  uint32_t tick = 0;
  uint8_t count = 0;
  uint8_t buttons[MaxInputBatch] = {};
  // A Hash's fields; an Input carries them when hasHash, a PeerInput its advantage when hasTiming.
  bool hasHash = false, hasTiming = false;
  uint32_t hashTick = 0;
  uint64_t hash = 0;
  int16_t advantage = 0;
  uint32_t stamp = 0;
  uint8_t points1 = 0, points2 = 0;
  EndReason reason = EndReason::BadMessage;
  const uint8_t* payload = nullptr;  // State: the encoding; End: the text (inside the parsed bytes)
  size_t payloadSize = 0;
};

enum class ParseResult {
  Ok,
  Empty,
  UnknownKind,
  BadLength,   // too short, too long, or a wrong count
  BadMagic,    // a hello that is not ours
  BadVersion,  // a hello of another version: message.version says which
  BadValue,    // a field out of range (buttons, side, count, code characters)
};

// Parses one whole message; pure, reads only [data, data + size). Never writes outside `message`.
ParseResult ParseMessage(const uint8_t* data, size_t size, Message& message);
const char* ParseResultText(ParseResult result);

// Encoders: each returns the message's bytes.
std::vector<uint8_t> EncodeHello(uint16_t version = ProtocolVersion);
std::vector<uint8_t> EncodeCreate();
std::vector<uint8_t> EncodeJoin(const char code[RoomCodeLength]);
std::vector<uint8_t> EncodeInput(Kind kind, uint8_t side, uint32_t firstTick, const uint8_t* buttons, int count);
std::vector<uint8_t> EncodeHash(uint32_t tick, uint64_t hash, int16_t advantage);
// A hash riding on an Input, and the advantage on a PeerInput: one message instead of two.
void AppendHash(std::vector<uint8_t>& input, uint32_t tick, uint64_t hash, int16_t advantage);
void AppendTiming(std::vector<uint8_t>& peerInput, int16_t advantage);
std::vector<uint8_t> EncodeStamp(Kind kind, uint32_t stamp);  // Ping or Pong
std::vector<uint8_t> EncodeBare(Kind kind);                   // Create, Bye, Start
std::vector<uint8_t> EncodeRoom(uint8_t side, const char code[RoomCodeLength]);
std::vector<uint8_t> EncodeState(uint32_t tick, const uint8_t* state, size_t size);
std::vector<uint8_t> EncodeMatchOver(uint32_t tick, uint8_t points1, uint8_t points2);
std::vector<uint8_t> EncodePeerTiming(int16_t advantage);
std::vector<uint8_t> EncodeEnd(EndReason reason, const std::string& text);

// Room codes: six characters from an alphabet without look-alikes (no 0/O, 1/I/L).
extern const char RoomCodeAlphabet[];
bool ValidRoomCode(const char* code, size_t size);
