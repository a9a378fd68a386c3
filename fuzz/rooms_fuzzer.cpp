// Conversations of four connections with the rooms, stepping the game's own match: each message
// is a connection byte (0..3; +0x80: a join goes to the room made last) and a length byte.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "net/match_sim.h"
#include "net/protocol.h"
#include "server/room_server.h"

namespace {

// Remembers the code of the room made last, so joins can find it.
class Output : public ServerOutput {
 public:
  void Send(ConnId, std::vector<uint8_t> message) override {
    Message m;
    if (ParseMessage(message.data(), message.size(), m) != ParseResult::Ok) abort();  // the server speaks well
    if (m.kind == Kind::Room && m.side == 1) std::memcpy(lastCode, m.code, RoomCodeLength);
  }
  void Close(ConnId) override {}
  void Log(const std::string&) override {}
  char lastCode[RoomCodeLength] = {'A', 'A', 'A', 'A', 'A', 'A'};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Output out;
  ServerLimits limits;
  limits.maxRooms = 2;
  RoomServer server(limits, out, MakeMatchSim, "", SeededRandom(1));
  int64_t now = 0;
  for (ConnId id = 1; id <= 4; ++id) server.Opened(id, "fuzz", now);
  size_t at = 0;
  while (at + 2 <= size) {
    uint8_t conn = data[at];
    size_t length = data[at + 1];
    at += 2;
    if (length > size - at) length = size - at;
    std::vector<uint8_t> message(data + at, data + at + length);
    at += length;
    if ((conn & 0x80) && message.size() == 1 + RoomCodeLength && message[0] == static_cast<uint8_t>(Kind::Join)) {
      std::memcpy(message.data() + 1, out.lastCode, RoomCodeLength);
    }
    ConnId id = 1 + (conn & 3);
    if ((conn & 0x40) != 0) {
      server.Closed(id);
      server.Opened(id, "fuzz", now);
      continue;
    }
    now += conn & 0x30;
    server.Received(id, message.data(), message.size(), now);
    server.Tick(now);
  }
  server.Shutdown();
  return 0;
}
