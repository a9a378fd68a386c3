// The online protocol's messages: one per WebSocket binary frame, little-endian, versioned.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A client of another version is refused with a message that names both.
constexpr uint16_t ProtocolVersion = 3;
// "PVNA": the first bytes of a hello, so a stray client is told apart from an old one.
constexpr uint8_t HelloMagic[4] = {'P', 'V', 'N', 'A'};
constexpr int RoomCodeLength = 6;
// A player's rejoin secret: 128 bits from the server's random source, good for one seat.
constexpr int SecretLength = 16;
// An input message carries at most this many consecutive ticks.
constexpr int MaxInputBatch = 64;

// A player's buttons for one tick: bit 0 left, bit 1 right, bit 2 jump.
constexpr uint8_t ButtonLeft = 1, ButtonRight = 2, ButtonJump = 4, ButtonMask = 7;

enum class Kind : uint8_t {
  // client to server
  Hello = 0x01,   // magic[4], version u16
  Create = 0x02,  // (nothing)
  Join = 0x03,    // code[6]
  Quick = 0x04,   // (nothing): pair me with the next player who asks
  Watch = 0x05,   // code[6]
  Rejoin = 0x06,  // code[6], secret[16]: the seat this secret holds, after a drop
  Input = 0x10,   // side u8, first tick u32, count u8, buttons[count], [a Hash's body]
  Hash = 0x11,    // tick u32, hash u64, advantage i16 (tenths of a tick)
  Ping = 0x12,    // stamp u32
  Bye = 0x13,     // (nothing)
  // server to client
  Room = 0x81,        // side u8 (0: a spectator), code[6], secret[16] (zeros for a spectator)
  Start = 0x82,       // replay name (the rest; empty when the server keeps none): tick 1 may be stepped
  PeerInput = 0x83,   // side u8, first tick u32, count u8, buttons[count], [a PeerTiming's body]
  Pong = 0x84,        // stamp u32
  State = 0x85,       // tick u32, the match state's canonical encoding
  MatchOver = 0x86,   // tick u32, points1 u8, points2 u8
  PeerTiming = 0x87,  // advantage i16: the other side's, as it reported it
  Queued = 0x88,      // (nothing): waiting for a quick match
  Steps = 0x89,       // first tick u32, count u8, side 1's buttons[count], side 2's buttons[count]
  Watching = 0x8A,    // spectators u16
  PeerDropped = 0x8B, // seconds u8: the other side's connection dropped; its seat is kept this long
  PeerBack = 0x8C,    // (nothing): the other side is back
  Resume = 0x8D,      // tick u32, own last u32, the state's encoding: a returning player's start, and
                      // its own buttons the server holds up to `own last` (OwnInput brings them)
  OwnInput = 0x8E,    // as PeerInput, without timing: a returning side's own buttons the server holds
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
  Spectator = 16,     // a spectator sent buttons
  WrongPath = 17,     // a request on a path made for another
  BadSecret = 18,     // a rejoin whose secret holds no seat of the room
  Replaced = 19,      // the seat's player came back on another connection
};

// One parsed message. Only the fields of its kind are set.
struct Message {
  Kind kind = Kind::Hello;
  uint16_t version = 0;
  char code[RoomCodeLength] = {};
  uint8_t secret[SecretLength] = {};
  uint8_t side = 0;
  uint32_t tick = 0;
  uint8_t count = 0;
  uint8_t buttons[MaxInputBatch] = {};
  uint8_t buttons2[MaxInputBatch] = {};  // Steps: side 2's (buttons holds side 1's)
  // A Hash's fields; an Input carries them when hasHash, a PeerInput its advantage when hasTiming.
  bool hasHash = false, hasTiming = false;
  uint32_t hashTick = 0;
  uint64_t hash = 0;
  int16_t advantage = 0;
  uint32_t stamp = 0;
  uint32_t ownLast = 0;  // Resume
  uint8_t points1 = 0, points2 = 0;
  uint16_t spectators = 0;
  uint8_t seconds = 0;
  EndReason reason = EndReason::BadMessage;
  // State: the encoding; End: the text; Start: the replay name (inside the parsed bytes)
  const uint8_t* payload = nullptr;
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
std::vector<uint8_t> EncodeBare(Kind kind);                   // Create, Quick, Bye, Queued, PeerBack
std::vector<uint8_t> EncodeRoom(uint8_t side, const char code[RoomCodeLength], const uint8_t* secret = nullptr);
std::vector<uint8_t> EncodeWatch(const char code[RoomCodeLength]);
std::vector<uint8_t> EncodeRejoin(const char code[RoomCodeLength], const uint8_t secret[SecretLength]);
std::vector<uint8_t> EncodeStart(const std::string& replayName);
std::vector<uint8_t> EncodeSteps(uint32_t firstTick, const uint8_t* buttons1, const uint8_t* buttons2, int count);
std::vector<uint8_t> EncodeWatching(uint16_t spectators);
std::vector<uint8_t> EncodePeerDropped(uint8_t seconds);
std::vector<uint8_t> EncodeState(uint32_t tick, const uint8_t* state, size_t size);
std::vector<uint8_t> EncodeResume(uint32_t tick, uint32_t ownLast, const uint8_t* state, size_t size);
std::vector<uint8_t> EncodeMatchOver(uint32_t tick, uint8_t points1, uint8_t points2);
std::vector<uint8_t> EncodePeerTiming(int16_t advantage);
std::vector<uint8_t> EncodeEnd(EndReason reason, const std::string& text);

// Room codes: six characters from an alphabet without look-alikes (no 0/O, 1/I/L).
extern const char RoomCodeAlphabet[];
bool ValidRoomCode(const char* code, size_t size);

// What a connection is for, from its WebSocket path: each request is taken on its own path only,
// so that a front can route on it.
enum class Purpose { Unknown, Create, Quick, Join, Watch, Rejoin };
struct ConnectionPath {
  Purpose purpose = Purpose::Unknown;
  char code[RoomCodeLength] = {};  // Join, Watch, Rejoin
};
ConnectionPath ParseConnectionPath(const std::string& path);
// "/ws/create", "/ws/join/CODE", ...; the code is ignored where the purpose has none.
std::string PathFor(Purpose purpose, const char* code);
// "create", "join", ...; "nothing" for a path that names no request.
const char* PurposeName(Purpose purpose);
// The address of a connection for `path` on the server at `url` (ws://HOST:PORT/, or below a
// path of a front's own).
std::string ConnectionUrl(const std::string& url, const std::string& path);
