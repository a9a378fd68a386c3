// Parsing and encoding the online protocol's messages.
#include "net/protocol.h"

#include <algorithm>
#include <cstring>

// I, L, O, 0 and 1 are left out, as they are easily mistaken for one another. Lower-case letters
// are not in it either, so codes are case-sensitive.
const char RoomCodeAlphabet[] = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";

namespace {

// A cursor over one message's bytes, with numbers stored lowest byte first. The reading methods
// check no bounds: the caller must first have proved the length, through FixedBody, Has or Left.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // The subtraction is unsigned, so it holds only while pos_ has not passed size_.
  bool Has(size_t n) const { return size_ - pos_ >= n; }
  size_t Left() const { return size_ - pos_; }
  const uint8_t* Here() const { return data_ + pos_; }
  uint8_t U8() { return data_[pos_++]; }
  uint16_t U16() {
    uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  // Works down from the highest byte, so the result does not depend on the machine's byte order:
  // bytes 1, 2, 0, 0 give (2 << 8) | 1 = 513.
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | data_[pos_ + i];
    pos_ += 4;
    return v;
  }
  uint64_t U64() {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | data_[pos_ + i];
    pos_ += 8;
    return v;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
// The mirror of Reader::U32: 513 goes out as 1, 2, 0, 0.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A hash's fields (tick, hash, advantage), alone or riding on an Input; an advantage alone.
constexpr size_t HashBytes = 14, TimingBytes = 2;

// Takes 14 bytes unchecked: FixedBody has proved them for a Hash, and ParseInput's length test for
// an Input. The advantage travels as two's complement, so 65535 reads back as -1.
void ReadHash(Reader& in, Message& m) {
  m.hasHash = true;
  m.hashTick = in.U32();
  m.hash = in.U64();
  m.advantage = static_cast<int16_t>(in.U16());
}

// The fixed length of each kind after its first byte; -1 for kinds whose length varies.
int FixedBody(Kind kind) {
  // The argument may be any byte cast to Kind, which is why a value matching no case falls out of
  // the switch to -2. A new kind needs a case here and one in ParseMessage.
  switch (kind) {
    case Kind::Hello:
      return 6;
    case Kind::Create:
      return 0;
    case Kind::Join:
    case Kind::Watch:
      return RoomCodeLength;
    case Kind::Quick:
    case Kind::Queued:
    case Kind::PeerBack:
      return 0;
    case Kind::Rejoin:
      return RoomCodeLength + SecretLength;
    case Kind::Watching:
      return 2;
    case Kind::PeerDropped:
      return 1;
    case Kind::Hash:
      return HashBytes;
    case Kind::Ping:
      return 4;
    case Kind::Bye:
      return 0;
    case Kind::Room:
      return 1 + RoomCodeLength + SecretLength;
    case Kind::Pong:
      return 4;
    case Kind::MatchOver:
      return 6;
    case Kind::PeerTiming:
      return TimingBytes;
    case Kind::Input:
    case Kind::PeerInput:
    case Kind::OwnInput:
    case Kind::Steps:
    case Kind::State:
    case Kind::Resume:
    case Kind::Start:
    case Kind::End:
      // For these, ParseMessage or its helpers check the length themselves.
      return -1;
  }
  return -2;  // not a kind of ours
}

bool ValidSide(uint8_t side) { return side == 1 || side == 2; }

// Both sides' buttons for the same ticks, as a spectator steps them.
ParseResult ParseSteps(Reader& in, Message& m) {
  // Four bytes of tick and one of count must be there before either is read.
  if (!in.Has(5)) return ParseResult::BadLength;
  m.tick = in.U32();
  m.count = in.U8();
  if (m.count == 0 || m.count > MaxInputBatch) return ParseResult::BadValue;
  // The count covers ticks, and each tick has a byte from both sides: 3 ticks need exactly 6 more
  // bytes, side 1's three first, then side 2's three.
  if (in.Left() != 2u * m.count) return ParseResult::BadLength;
  for (int i = 0; i < m.count; ++i) m.buttons[i] = in.U8();
  for (int i = 0; i < m.count; ++i) m.buttons2[i] = in.U8();
  for (int i = 0; i < m.count; ++i) {
    if ((m.buttons[i] | m.buttons2[i]) & ~ButtonMask) return ParseResult::BadValue;
  }
  // The upper bound leaves room for a full batch, so adding the count to the first tick cannot
  // wrap past UINT32_MAX.
  return m.tick == 0 || m.tick > UINT32_MAX - MaxInputBatch ? ParseResult::BadValue : ParseResult::Ok;
}

// Shared by Input, PeerInput and OwnInput: side, first tick, count, then one byte of buttons for
// each consecutive tick. The count is checked before the loop uses it to fill m.buttons.
ParseResult ParseInput(Reader& in, Message& m) {
  if (!in.Has(6)) return ParseResult::BadLength;
  m.side = in.U8();
  m.tick = in.U32();
  m.count = in.U8();
  if (!ValidSide(m.side) || m.count == 0 || m.count > MaxInputBatch) return ParseResult::BadValue;
  // Nothing after the buttons, or the hash (Input) or the advantage (PeerInput) that rides along.
  size_t extra = m.kind == Kind::Input ? HashBytes : m.kind == Kind::PeerInput ? TimingBytes : 0;
  // With 5 ticks, an Input has 5 or 19 bytes left here, a PeerInput 5 or 7, and an OwnInput
  // exactly 5. Any other length is refused, so a partial hash or advantage is never read.
  if (in.Left() != m.count && (extra == 0 || in.Left() != m.count + extra)) return ParseResult::BadLength;
  for (int i = 0; i < m.count; ++i) {
    m.buttons[i] = in.U8();
    if (m.buttons[i] & ~ButtonMask) return ParseResult::BadValue;
  }
  // Tick 0 is the state before play; the last tick must not wrap.
  if (m.tick == 0 || m.tick > UINT32_MAX - MaxInputBatch) return ParseResult::BadValue;
  // The length test left two possibilities, so anything remaining is the complete extra for this
  // kind.
  if (in.Left() == 0) return ParseResult::Ok;
  if (m.kind == Kind::Input) {
    ReadHash(in, m);
    return m.hashTick == 0 ? ParseResult::BadValue : ParseResult::Ok;
  }
  m.hasTiming = true;
  m.advantage = static_cast<int16_t>(in.U16());
  return ParseResult::Ok;
}

}  // namespace

bool ValidRoomCode(const char* code, size_t size) {
  if (size != RoomCodeLength) return false;
  for (size_t i = 0; i < size; ++i) {
    // strchr also finds the string's terminating zero, so a zero byte would pass as a letter
    // without its own test.
    if (code[i] == '\0' || !std::strchr(RoomCodeAlphabet, code[i])) return false;
  }
  return true;
}

// Fills m from one whole message. Payload pointers set here point into data and copy nothing, so
// data must outlive their use. Fields may be partly filled when the result is not Ok, so only an
// Ok message should be used; for an empty one m is not even reset.
ParseResult ParseMessage(const uint8_t* data, size_t size, Message& m) {
  if (size == 0) return ParseResult::Empty;
  Reader in(data, size);
  m = Message{};
  m.kind = static_cast<Kind>(in.U8());
  int body = FixedBody(m.kind);
  if (body == -2) return ParseResult::UnknownKind;
  // This test is what lets the fixed-length cases below read without checking again. Trailing
  // bytes are refused as well as missing ones.
  if (body >= 0 && in.Left() != static_cast<size_t>(body)) {
    // A hello of another version may be longer or shorter; its magic and version still come first.
    if (!(m.kind == Kind::Hello && in.Has(6))) return ParseResult::BadLength;
  }
  switch (m.kind) {
    case Kind::Hello:
      if (std::memcmp(in.Here(), HelloMagic, 4) != 0) return ParseResult::BadMagic;
      for (int i = 0; i < 4; ++i) in.U8();
      m.version = in.U16();
      if (m.version != ProtocolVersion) return ParseResult::BadVersion;
      // Checked after the version, so a longer hello from another version is answered with
      // BadVersion, which tells more than BadLength.
      if (in.Left() != 0) return ParseResult::BadLength;
      return ParseResult::Ok;
    case Kind::Join:
    case Kind::Watch:
    case Kind::Rejoin:
    case Kind::Room: {
      if (m.kind == Kind::Room) {
        m.side = in.U8();
        // Side 0 is accepted here, unlike in the input messages, where ValidSide wants 1 or 2.
        if (m.side > 2) return ParseResult::BadValue;
      }
      std::memcpy(m.code, in.Here(), RoomCodeLength);
      for (int i = 0; i < RoomCodeLength; ++i) in.U8();
      if (m.kind == Kind::Rejoin || m.kind == Kind::Room) std::memcpy(m.secret, in.Here(), SecretLength);
      // Only the code is judged. The secret is passed on as it came, including the all-zero
      // filling EncodeRoom writes when it is given none.
      return ValidRoomCode(m.code, RoomCodeLength) ? ParseResult::Ok : ParseResult::BadValue;
    }
    case Kind::Input:
    case Kind::PeerInput:
    case Kind::OwnInput:
      return ParseInput(in, m);
    case Kind::Steps:
      return ParseSteps(in, m);
    case Kind::Watching:
      m.spectators = in.U16();
      return ParseResult::Ok;
    case Kind::PeerDropped:
      m.seconds = in.U8();
      return ParseResult::Ok;
    case Kind::Start:
      // Everything after the kind byte is the payload, without a length or terminator of its own;
      // it may be empty.
      m.payload = in.Here();
      m.payloadSize = in.Left();
      return ParseResult::Ok;
    case Kind::Hash:
      ReadHash(in, m);
      // The tick is given in both fields, so a lone hash can be handled by its tick like other
      // messages.
      m.tick = m.hashTick;
      return m.tick == 0 ? ParseResult::BadValue : ParseResult::Ok;
    case Kind::Ping:
    case Kind::Pong:
      m.stamp = in.U32();
      return ParseResult::Ok;
    case Kind::State:
      if (!in.Has(5)) return ParseResult::BadLength;
      m.tick = in.U32();
      // The state's bytes are not examined here; judging them is left to whoever decodes the
      // payload.
      m.payload = in.Here();
      m.payloadSize = in.Left();
      return ParseResult::Ok;
    case Kind::Resume:
      if (!in.Has(9)) return ParseResult::BadLength;
      m.tick = in.U32();
      m.ownLast = in.U32();
      m.payload = in.Here();
      m.payloadSize = in.Left();
      // Equal ticks pass: with tick 100, an ownLast of 100 is accepted and 99 is refused.
      return m.ownLast < m.tick ? ParseResult::BadValue : ParseResult::Ok;
    case Kind::MatchOver:
      m.tick = in.U32();
      m.points1 = in.U8();
      m.points2 = in.U8();
      return ParseResult::Ok;
    case Kind::PeerTiming:
      m.hasTiming = true;
      m.advantage = static_cast<int16_t>(in.U16());
      return ParseResult::Ok;
    case Kind::End:
      // Only the reason byte is required; the text after it may be empty.
      if (!in.Has(1)) return ParseResult::BadLength;
      m.reason = static_cast<EndReason>(in.U8());
      m.payload = in.Here();
      m.payloadSize = in.Left();
      return ParseResult::Ok;
    case Kind::Create:
    case Kind::Quick:
    case Kind::Bye:
    case Kind::Queued:
    case Kind::PeerBack:
      return ParseResult::Ok;
  }
  // FixedBody has already turned away kinds without a case, so this return just closes the
  // function.
  return ParseResult::UnknownKind;
}

const char* ParseResultText(ParseResult result) {
  switch (result) {
    case ParseResult::Ok:
      return "ok";
    case ParseResult::Empty:
      return "empty message";
    case ParseResult::UnknownKind:
      return "unknown message kind";
    case ParseResult::BadLength:
      return "message of the wrong length";
    case ParseResult::BadMagic:
      return "not a Parvona client";
    case ParseResult::BadVersion:
      return "another protocol version";
    case ParseResult::BadValue:
      return "a field out of range";
  }
  return "?";
}

// The version is a parameter, so a hello for another version can be made too; ParseMessage answers
// that one with BadVersion.
std::vector<uint8_t> EncodeHello(uint16_t version) {
  std::vector<uint8_t> out{static_cast<uint8_t>(Kind::Hello)};
  out.insert(out.end(), HelloMagic, HelloMagic + 4);
  PutU16(out, version);
  return out;
}

std::vector<uint8_t> EncodeCreate() { return EncodeBare(Kind::Create); }

std::vector<uint8_t> EncodeJoin(const char code[RoomCodeLength]) {
  std::vector<uint8_t> out{static_cast<uint8_t>(Kind::Join)};
  out.insert(out.end(), code, code + RoomCodeLength);
  return out;
}

// Nothing is checked here. The count must be 1 to MaxInputBatch and the first tick above 0, or
// ParseInput refuses the message; the count also has to fit its single byte.
std::vector<uint8_t> EncodeInput(Kind kind, uint8_t side, uint32_t firstTick, const uint8_t* buttons, int count) {
  std::vector<uint8_t> out{static_cast<uint8_t>(kind), side};
  PutU32(out, firstTick);
  out.push_back(static_cast<uint8_t>(count));
  out.insert(out.end(), buttons, buttons + count);
  return out;
}

std::vector<uint8_t> EncodeHash(uint32_t tick, uint64_t hash, int16_t advantage) {
  std::vector<uint8_t> out{static_cast<uint8_t>(Kind::Hash)};
  AppendHash(out, tick, hash, advantage);
  return out;
}

// Adds the 14 bytes ReadHash takes. On an Input it must come after the buttons and only once,
// since ParseInput accepts no other length.
void AppendHash(std::vector<uint8_t>& input, uint32_t tick, uint64_t hash, int16_t advantage) {
  PutU32(input, tick);
  PutU64(input, hash);
  PutU16(input, static_cast<uint16_t>(advantage));
}

// The two-byte counterpart for a PeerInput, under the same rule: last, and once. EncodePeerTiming
// uses it for the advantage sent alone.
void AppendTiming(std::vector<uint8_t>& peerInput, int16_t advantage) {
  PutU16(peerInput, static_cast<uint16_t>(advantage));
}

std::vector<uint8_t> EncodeStamp(Kind kind, uint32_t stamp) {
  std::vector<uint8_t> out{static_cast<uint8_t>(kind)};
  PutU32(out, stamp);
  return out;
}

std::vector<uint8_t> EncodeBare(Kind kind) { return {static_cast<uint8_t>(kind)}; }

std::vector<uint8_t> EncodeRoom(uint8_t side, const char code[RoomCodeLength], const uint8_t* secret) {
  std::vector<uint8_t> out{static_cast<uint8_t>(Kind::Room), side};
  out.insert(out.end(), code, code + RoomCodeLength);
  if (secret) {
    out.insert(out.end(), secret, secret + SecretLength);
  } else {
    // Without a secret its place is filled with zeros, because a Room message has one fixed length
    // and would otherwise be refused.
    out.resize(out.size() + SecretLength, 0);
  }
  return out;
}

std::vector<uint8_t> EncodeWatch(const char code[RoomCodeLength]) {
  std::vector<uint8_t> out{static_cast<uint8_t>(Kind::Watch)};
  out.insert(out.end(), code, code + RoomCodeLength);
  return out;
}

std::vector<uint8_t> EncodeRejoin(const char code[RoomCodeLength], const uint8_t secret[SecretLength]) {
  std::vector<uint8_t> out{static_cast<uint8_t>(Kind::Rejoin)};
  out.insert(out.end(), code, code + RoomCodeLength);
  out.insert(out.end(), secret, secret + SecretLength);
  return out;
}

// The name needs no length field, as the message's end is the name's end.
std::vector<uint8_t> EncodeStart(const std::string& replayName) {
  std::vector<uint8_t> out(1 + replayName.size());
  out[0] = static_cast<uint8_t>(Kind::Start);
  std::copy(replayName.begin(), replayName.end(), out.begin() + 1);
  return out;
}

// The two sides' buttons go in as separate runs, not interleaved, as ParseSteps reads them. For 3
// ticks the message is 1 + 4 + 1 + 6 = 12 bytes.
std::vector<uint8_t> EncodeSteps(uint32_t firstTick, const uint8_t* buttons1, const uint8_t* buttons2, int count) {
  std::vector<uint8_t> out{static_cast<uint8_t>(Kind::Steps)};
  PutU32(out, firstTick);
  out.push_back(static_cast<uint8_t>(count));
  out.insert(out.end(), buttons1, buttons1 + count);
  out.insert(out.end(), buttons2, buttons2 + count);
  return out;
}

std::vector<uint8_t> EncodeWatching(uint16_t spectators) {
  std::vector<uint8_t> out{static_cast<uint8_t>(Kind::Watching)};
  PutU16(out, spectators);
  return out;
}

std::vector<uint8_t> EncodePeerDropped(uint8_t seconds) { return {static_cast<uint8_t>(Kind::PeerDropped), seconds}; }

std::vector<uint8_t> EncodeState(uint32_t tick, const uint8_t* state, size_t size) {
  std::vector<uint8_t> out{static_cast<uint8_t>(Kind::State)};
  PutU32(out, tick);
  out.insert(out.end(), state, state + size);
  return out;
}

// ownLast must not be below tick, or ParseMessage answers BadValue.
std::vector<uint8_t> EncodeResume(uint32_t tick, uint32_t ownLast, const uint8_t* state, size_t size) {
  std::vector<uint8_t> out{static_cast<uint8_t>(Kind::Resume)};
  PutU32(out, tick);
  PutU32(out, ownLast);
  out.insert(out.end(), state, state + size);
  return out;
}

std::vector<uint8_t> EncodeMatchOver(uint32_t tick, uint8_t points1, uint8_t points2) {
  std::vector<uint8_t> out{static_cast<uint8_t>(Kind::MatchOver)};
  PutU32(out, tick);
  out.push_back(points1);
  out.push_back(points2);
  return out;
}

std::vector<uint8_t> EncodePeerTiming(int16_t advantage) {
  std::vector<uint8_t> out{static_cast<uint8_t>(Kind::PeerTiming)};
  AppendTiming(out, advantage);
  return out;
}

std::vector<uint8_t> EncodeEnd(EndReason reason, const std::string& text) {
  std::vector<uint8_t> out(2 + text.size());
  out[0] = static_cast<uint8_t>(Kind::End);
  out[1] = static_cast<uint8_t>(reason);
  std::copy(text.begin(), text.end(), out.begin() + 2);
  return out;
}

namespace {

// One table serves parsing a path, building it and naming its purpose, so the three cannot drift
// apart.
struct PathName {
  Purpose purpose;
  const char* prefix;
  // Whether a room code must follow the prefix.
  bool code;
  const char* name;  // the request, as the server's refusals name it
};
constexpr PathName PathNames[] = {
    {Purpose::Create, "/ws/create", false, "create"}, {Purpose::Quick, "/ws/quick", false, "quick"},
    {Purpose::Join, "/ws/join/", true, "join"},       {Purpose::Watch, "/ws/watch/", true, "watch"},
    {Purpose::Rejoin, "/ws/rejoin/", true, "rejoin"},
};

}  // namespace

// A path that fits no row, or has a wrong ending, leaves the result's purpose at its default; no
// error is raised.
ConnectionPath ParseConnectionPath(const std::string& path) {
  ConnectionPath p;
  for (const PathName& n : PathNames) {
    const size_t length = std::strlen(n.prefix);
    // compare copes with a path shorter than the prefix: it just finds them unequal. No prefix in
    // the table begins another, so the first match is the only one and each branch below can
    // return at once.
    if (path.compare(0, length, n.prefix) != 0) continue;
    const std::string rest = path.substr(length);
    if (!n.code) {
      // The whole path has to match: "/ws/quickly" starts with "/ws/quick" but leaves "ly", so it
      // sets no purpose.
      if (rest.empty()) p.purpose = n.purpose;
      return p;
    }
    // The rest must be exactly one code; a trailing slash or query makes it too long and is
    // refused.
    if (!ValidRoomCode(rest.c_str(), rest.size())) return p;
    p.purpose = n.purpose;
    std::memcpy(p.code, rest.data(), RoomCodeLength);
    return p;
  }
  return p;
}

// The code is read only for purposes that carry one, and then needs RoomCodeLength characters but
// no terminator. A purpose without a row gives "/", which ParseConnectionPath matches to nothing.
std::string PathFor(Purpose purpose, const char* code) {
  for (const PathName& n : PathNames) {
    if (n.purpose == purpose) return n.code ? n.prefix + std::string(code, RoomCodeLength) : n.prefix;
  }
  return "/";
}

// The paths begin with a slash, so one at the end of the base is dropped to avoid doubling it.
// Only one is removed, and an empty base returns the path alone.
std::string ConnectionUrl(const std::string& url, const std::string& path) {
  std::string base = url;
  if (!base.empty() && base.back() == '/') base.pop_back();
  return base + path;
}

const char* PurposeName(Purpose purpose) {
  for (const PathName& n : PathNames) {
    if (n.purpose == purpose) return n.name;
  }
  return "nothing";
}
