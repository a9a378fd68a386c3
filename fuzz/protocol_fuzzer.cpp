// Arbitrary bytes through the online protocol's parser; a message it accepts encodes back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/protocol.h"

namespace {

// Checks that parsing loses nothing: bytes go through ParseMessage into a Message, and Encode
// picks the encoder for its kind and feeds it the parsed fields. The result must match the input
// in length and content, or the run aborts. Refused input ends the run quietly. A new message kind
// needs a case in Encode, or the first accepted message of that kind aborts.
std::vector<uint8_t> Encode(const Message& m) {
  switch (m.kind) {
    case Kind::Hello:
      return EncodeHello(m.version);
    case Kind::Join:
      return EncodeJoin(m.code);
    case Kind::Room:
      return EncodeRoom(m.side, m.code, m.secret);
    case Kind::Watch:
      return EncodeWatch(m.code);
    case Kind::Rejoin:
      return EncodeRejoin(m.code, m.secret);
    case Kind::Steps:
      return EncodeSteps(m.tick, m.buttons, m.buttons2, m.count);
    case Kind::Watching:
      return EncodeWatching(m.spectators);
    case Kind::PeerDropped:
      return EncodePeerDropped(m.seconds);
    case Kind::Resume:
      return EncodeResume(m.tick, m.ownLast, m.payload, m.payloadSize);
    case Kind::Start:
      // The text is built with its explicit length, so zero bytes inside it survive the trip.
      return EncodeStart(std::string(reinterpret_cast<const char*>(m.payload), m.payloadSize));
    case Kind::Input:
    case Kind::PeerInput:
    case Kind::OwnInput: {
      std::vector<uint8_t> out = EncodeInput(m.kind, m.side, m.tick, m.buttons, m.count);
      // The hash is appended before the timing, and byte equality depends on that order when both
      // flags are set. Both take the same advantage field.
      if (m.hasHash) AppendHash(out, m.hashTick, m.hash, m.advantage);
      if (m.hasTiming) AppendTiming(out, m.advantage);
      return out;
    }
    case Kind::Hash:
      return EncodeHash(m.tick, m.hash, m.advantage);
    case Kind::Ping:
    case Kind::Pong:
      return EncodeStamp(m.kind, m.stamp);
    case Kind::State:
      return EncodeState(m.tick, m.payload, m.payloadSize);
    case Kind::MatchOver:
      return EncodeMatchOver(m.tick, m.points1, m.points2);
    case Kind::PeerTiming:
      return EncodePeerTiming(m.advantage);
    case Kind::End:
      return EncodeEnd(m.reason, std::string(reinterpret_cast<const char*>(m.payload), m.payloadSize));
    case Kind::Create:
    case Kind::Quick:
    case Kind::Bye:
    case Kind::Queued:
    case Kind::PeerBack:
      return EncodeBare(m.kind);
  }
  // Reached only when the kind matched no case above.
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Message m;
  if (ParseMessage(data, size, m) != ParseResult::Ok) return 0;
  std::vector<uint8_t> again = Encode(m);
  // Sizes are compared first, so memcmp reads no further than either buffer reaches.
  if (again.size() != size || std::memcmp(again.data(), data, size) != 0) abort();
  return 0;
}
