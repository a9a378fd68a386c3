// Conversations of four connections with the rooms, stepping the game's own match: each message
// is a connection byte (0..3; +0x80: a join, watch or rejoin names the room made last, a rejoin
// with the secret given last; +0x40: the connection closes and opens again, on a path the
// byte's bits 4-5 pick) and a length byte.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "net/match_sim.h"
#include "net/protocol.h"
#include "server/room_server.h"

namespace {

// Remembers the code of the room made last and the secret given last, so joins can find them.
class Output : public ServerOutput {
 public:
  void Send(ConnId, std::vector<uint8_t> message) override {
    Message m;
    if (ParseMessage(message.data(), message.size(), m) != ParseResult::Ok) abort();  // the server speaks well
    if (m.kind == Kind::Room && m.side == 1) std::memcpy(lastCode, m.code, RoomCodeLength);
    if (m.kind == Kind::Room && m.side != 0) std::memcpy(lastSecret, m.secret, SecretLength);
  }
  void Close(ConnId) override {}
  void Log(const std::string&) override {}
  char lastCode[RoomCodeLength] = {'A', 'A', 'A', 'A', 'A', 'A'};
  uint8_t lastSecret[SecretLength] = {};
};

std::string PathOf(uint8_t conn, const char* code) {
  static const Purpose purposes[] = {Purpose::Create, Purpose::Join, Purpose::Quick, Purpose::Watch,
                                     Purpose::Rejoin, Purpose::Unknown};
  const unsigned pick = ((conn >> 4) & 3u) + (conn & 1u) * 2u;
  return PathFor(purposes[pick % 6], code);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Output out;
  ServerLimits limits;
  limits.maxRooms = 2;
  RoomServer server(limits, out, MakeMatchSim, "", SeededRandom(1));
  int64_t now = 0;
  for (ConnId id = 1; id <= 4; ++id) server.Opened(id, "fuzz", PathOf(static_cast<uint8_t>(id << 4), out.lastCode), now);
  size_t at = 0;
  while (at + 2 <= size) {
    uint8_t conn = data[at];
    size_t length = data[at + 1];
    at += 2;
    if (length > size - at) length = size - at;
    std::vector<uint8_t> message(data + at, data + at + length);
    at += length;
    const bool named = message.size() == 1 + RoomCodeLength && (message[0] == static_cast<uint8_t>(Kind::Join) ||
                                                                message[0] == static_cast<uint8_t>(Kind::Watch));
    const bool rejoin =
        message.size() == 1 + RoomCodeLength + SecretLength && message[0] == static_cast<uint8_t>(Kind::Rejoin);
    if ((conn & 0x80) && (named || rejoin)) std::memcpy(message.data() + 1, out.lastCode, RoomCodeLength);
    if ((conn & 0x80) && rejoin) std::memcpy(message.data() + 1 + RoomCodeLength, out.lastSecret, SecretLength);
    ConnId id = 1 + (conn & 3);
    if ((conn & 0x40) != 0) {
      server.Closed(id, now);
      server.Opened(id, "fuzz", PathOf(conn, out.lastCode), now);
      continue;
    }
    now += conn & 0x30;
    server.Received(id, message.data(), message.size(), now);
    server.Tick(now);
  }
  server.Shutdown();
  return 0;
}
