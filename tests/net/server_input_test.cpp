// parvona-server against bad input over real sockets: broken frames, bad messages, a full room,
// a flood, a client that never reads, the other side's buttons, another version, a drop in the
// middle of a match. Each is refused with its reason logged, while a room of headless clients
// plays on undisturbed and the server stays up.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <iterator>
#include <thread>

#include "net/client_core.h"
#include "net/protocol.h"
#include "net_processes.h"
#include "raw_ws.h"
#include "support/child_process.h"

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

// The End message the server sent before closing, if any.
bool ReceiveEnd(RawWebSocket& ws, EndReason& reason, std::string& text, int timeoutMs = 3000) {
  std::vector<uint8_t> payload;
  while (ws.Receive(payload, timeoutMs)) {
    Message m;
    if (ParseMessage(payload.data(), payload.size(), m) == ParseResult::Ok && m.kind == Kind::End) {
      reason = m.reason;
      text.assign(reinterpret_cast<const char*>(m.payload), m.payloadSize);
      return true;
    }
  }
  return false;
}

// A raw client in a room of its own making, and the code.
std::string CreateRoom(RawWebSocket& ws) {
  ws.SendBinary(EncodeHello());
  ws.SendBinary(EncodeCreate());
  std::vector<uint8_t> payload;
  Message m;
  if (!ws.Receive(payload, 3000) || ParseMessage(payload.data(), payload.size(), m) != ParseResult::Ok ||
      m.kind != Kind::Room) {
    return "";
  }
  return std::string(m.code, RoomCodeLength);
}

bool JoinRoom(RawWebSocket& ws, const std::string& code) {
  ws.SendBinary(EncodeHello());
  ws.SendBinary(EncodeJoin(code.c_str()));
  std::vector<uint8_t> payload;
  Message m;
  return ws.Receive(payload, 3000) && ParseMessage(payload.data(), payload.size(), m) == ParseResult::Ok &&
         m.kind == Kind::Room && m.side == 2;
}

// The server's flood limit here: above the default, so that the client that never reads fills
// its queue in seconds (a message a millisecond) without counting as a flood.
constexpr int FloodLimit = 2000;

class ServerInput : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Start(dir.path, {"--max-queued-kib", "16", "--idle-seconds", "3", "--max-messages-per-second",
                                        std::to_string(FloodLimit), "--max-failed-joins", "50", "--rejoin-seconds",
                                        "1"}));
    // A room that must not notice any of it, until the test ends it (or 60 s have gone).
    bot = StartProgram(
        {PARVONA_BOT_BINARY, "--server", server.Url(), "--matches", "0", "--seconds", "60", "--speed", "2"}, ".",
        EnvironmentWith({}, {}));
    ASSERT_GE(bot.pid, 0);
  }
  void TearDown() override {
    // The bystanders played through the whole test: their hosts leave now, and they say
    // whether anything disturbed them.
    kill(bot.pid, SIGTERM);
    RunResult result = FinishProgram(bot);
    EXPECT_EQ(result.status, 0) << "the bystanders' room was disturbed:\n" << result.output << server.Log();
    EXPECT_TRUE(server.Alive());
    EXPECT_EQ(server.Stop(), 0) << server.Log();
  }
  // The server logged `what` within a few seconds.
  bool Logged(const std::string& what) {
    for (int waited = 0; waited < 5000; waited += 50) {
      if (server.Log().find(what) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  TempDir dir{"parvona-net-input"};
  ServerProcess server;
  StartedProgram bot;
};

TEST_F(ServerInput, BrokenFramesAndBadMessagesAreRefusedWithAReason) {
  struct Case {
    const char* what;
    std::function<void(RawWebSocket&)> send;
    const char* logged;  // empty: the server only has to close the connection
    EndReason reason;
    std::string path = "/ws/create";
  };
  std::vector<uint8_t> big(1000, 0x10);
  const std::string wrongVersion = "protocol version " + std::to_string(ProtocolVersion) + ", the client " +
                                   std::to_string(ProtocolVersion + 1);
  const Case cases[] = {
      {"a text frame",
       [](RawWebSocket& ws) {
         ws.SendFrame(1, Bytes({'h', 'i'}));
       },
       "a text frame", EndReason::BadMessage},
      {"a frame claiming a megabyte",
       [](RawWebSocket& ws) {
         ws.SendFrame(2, Bytes({1, 2, 3}), true, true, 1 << 20);
       },
       "more than 256 bytes", EndReason::TooLarge},
      {"a message too large in pieces",
       [&](RawWebSocket& ws) {
         ws.SendFrame(2, std::vector<uint8_t>(200, 1), false);
         ws.SendFrame(0, std::vector<uint8_t>(200, 1), true);
       },
       "more than 256 bytes", EndReason::TooLarge},
      {"an unmasked frame", [](RawWebSocket& ws) { ws.SendFrame(2, EncodeHello(), true, false); }, "", EndReason{}},
      {"reserved bits", [](RawWebSocket& ws) { ws.SendFrame(2, EncodeHello(), true, true, -1, 0x70); }, "",
       EndReason{}},
      {"an unknown opcode", [](RawWebSocket& ws) { ws.SendFrame(3, Bytes({1})); }, "", EndReason{}},
      {"an unknown message",
       [](RawWebSocket& ws) {
         ws.SendBinary(Bytes({0x55, 1, 2, 3}));
       },
       "unknown message kind", EndReason::BadMessage},
      {"a malformed code",
       [](RawWebSocket& ws) {
         ws.SendBinary(EncodeHello());
         ws.SendBinary(Bytes({0x03, 'a', 'b', '0', 'O', 'I', 'L'}));
       },
       "a field out of range", EndReason::BadMessage},
      {"an unknown code",
       [](RawWebSocket& ws) {
         ws.SendBinary(EncodeHello());
         ws.SendBinary(EncodeJoin("QQQQQQ"));
       },
       "no room QQQQQQ", EndReason::NoSuchRoom, "/ws/join/QQQQQQ"},
      {"another protocol version", [](RawWebSocket& ws) { ws.SendBinary(EncodeHello(ProtocolVersion + 1)); },
       wrongVersion.c_str(),
       EndReason::WrongVersion},
  };
  // Every case on its own connection at once, then each answer in turn: the cases the library
  // judges wait out the idle limit side by side rather than one after another.
  const size_t n = std::size(cases);
  std::vector<RawWebSocket> sockets(n);
  for (size_t i = 0; i < n; ++i) {
    ASSERT_TRUE(sockets[i].Open(server.port, 0, cases[i].path)) << cases[i].what;
    cases[i].send(sockets[i]);
    if (!*cases[i].logged) sockets[i].SendBinary(EncodeCreate());
  }
  for (size_t i = 0; i < n; ++i) {
    const Case& c = cases[i];
    RawWebSocket& ws = sockets[i];
    if (*c.logged) {
      EndReason reason{};
      std::string text;
      EXPECT_TRUE(ReceiveEnd(ws, reason, text)) << c.what;
      EXPECT_EQ(reason, c.reason) << c.what << ": " << text;
      EXPECT_TRUE(Logged(c.logged)) << c.what << "\n" << server.Log();
      EXPECT_TRUE(ws.WaitClosed(3000)) << c.what << " left the connection open";
    } else {
      // A frame the WebSocket library judges: it closes the connection, or reads on and the
      // connection still speaks the protocol correctly (the Create sent after it makes a room),
      // or swallows the rest, and then the idle limit (3 s here) closes it.
      std::vector<uint8_t> payload;
      Message m;
      bool answered = false;
      while (!answered && ws.Receive(payload, 3000)) {
        answered = ParseMessage(payload.data(), payload.size(), m) == ParseResult::Ok && m.kind != Kind::Pong;
      }
      bool closed = !answered && ws.WaitClosed(6000);
      EXPECT_TRUE(closed || (answered && (m.kind == Kind::Room || m.kind == Kind::End))) << c.what;
      std::printf("%s: %s\n", c.what,
                  closed                             ? "closed (by the library or as idle)"
                  : answered && m.kind == Kind::Room ? "read on, a room made"
                                                     : "refused by the rooms");
    }
  }
}

TEST_F(ServerInput, RoomsRefuseAThirdPlayerTheOtherSidesButtonsAndAFlood) {
  RawWebSocket host, guest, third;
  ASSERT_TRUE(host.Open(server.port));
  std::string code = CreateRoom(host);
  ASSERT_EQ(code.size(), 6u);
  const std::string joinPath = "/ws/join/" + code;
  ASSERT_TRUE(guest.Open(server.port, 0, joinPath));
  ASSERT_TRUE(JoinRoom(guest, code));
  ASSERT_TRUE(third.Open(server.port, 0, joinPath));
  third.SendBinary(EncodeHello());
  third.SendBinary(EncodeJoin(code.c_str()));
  EndReason reason{};
  std::string text;
  ASSERT_TRUE(ReceiveEnd(third, reason, text));
  EXPECT_EQ(reason, EndReason::RoomFull) << text;
  EXPECT_TRUE(Logged("already has two players"));

  // The guest sends the host's buttons: it is dropped and the host hears that it left.
  uint8_t left = ButtonLeft;
  guest.SendBinary(EncodeInput(Kind::Input, 1, 1, &left, 1));
  ASSERT_TRUE(ReceiveEnd(guest, reason, text));
  EXPECT_EQ(reason, EndReason::WrongSide) << text;
  ASSERT_TRUE(ReceiveEnd(host, reason, text));
  EXPECT_EQ(reason, EndReason::PeerLeft) << text;
  EXPECT_TRUE(Logged("sent buttons for side 1 but plays side 2"));

  RawWebSocket flood;
  ASSERT_TRUE(flood.Open(server.port));
  flood.SendBinary(EncodeHello());
  for (uint32_t i = 0; i < 3 * FloodLimit; ++i) flood.SendBinary(EncodeStamp(Kind::Ping, i));
  EXPECT_TRUE(Logged("more than " + std::to_string(FloodLimit) + " messages in a second"));
  EXPECT_TRUE(flood.WaitClosed(3000));
}

TEST_F(ServerInput, AClientThatNeverReadsIsDroppedAndADropMidMatchEndsTheRoom) {
  // The guest sends its buttons but never reads; the host plays as a client does, never more
  // than MaxTicksAhead past the guest's buttons it has seen, and keeps pinging.
  RawWebSocket host, guest;
  ASSERT_TRUE(host.Open(server.port));
  std::string code = CreateRoom(host);
  ASSERT_TRUE(guest.Open(server.port, 2048, "/ws/join/" + code));
  ASSERT_TRUE(JoinRoom(guest, code));
  std::vector<uint8_t> batch(MaxInputBatch, ButtonRight);
  uint32_t hostNext = 1, guestNext = 1, seenFromGuest = 0;
  EndReason reason{};
  std::string text;
  bool ended = false;
  for (int round = 0; round < 30000 && !ended; ++round) {
    if (hostNext <= seenFromGuest + MaxTicksAhead) {
      host.SendBinary(EncodeInput(Kind::Input, 1, hostNext, batch.data(), MaxInputBatch));
      hostNext += MaxInputBatch;
    }
    // The guest keeps pace with the host, as the other side of a match does.
    if (guestNext < hostNext) {
      guest.SendBinary(EncodeInput(Kind::Input, 2, guestNext, batch.data(), MaxInputBatch));
      guestNext += MaxInputBatch;
    }
    if (round % 500 == 0) host.SendBinary(EncodeStamp(Kind::Ping, static_cast<uint32_t>(round)));
    std::vector<uint8_t> payload;
    while (host.Receive(payload, 0)) {
      Message m;
      if (ParseMessage(payload.data(), payload.size(), m) != ParseResult::Ok) continue;
      if (m.kind == Kind::PeerInput) seenFromGuest = m.tick + m.count - 1;
      if (m.kind == Kind::End) {
        reason = m.reason;
        text.assign(reinterpret_cast<const char*>(m.payload), m.payloadSize);
        ended = true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // under the flood limit
  }
  ASSERT_TRUE(ended) << server.Log();
  EXPECT_EQ(reason, EndReason::PeerLeft) << text;
  EXPECT_NE(text.find("does not read"), std::string::npos) << text;
  EXPECT_TRUE(Logged("closed: does not read"));

  // A player whose program vanishes mid-match: the other hears at once that its connection
  // dropped, and once the seat has waited its time here (a second), that it left.
  RawWebSocket a, b;
  ASSERT_TRUE(a.Open(server.port));
  code = CreateRoom(a);
  ASSERT_TRUE(b.Open(server.port, 0, "/ws/join/" + code));
  ASSERT_TRUE(JoinRoom(b, code));
  uint8_t none = 0;
  a.SendBinary(EncodeInput(Kind::Input, 1, 1, &none, 1));
  b.SendBinary(EncodeInput(Kind::Input, 2, 1, &none, 1));
  // b vanishes with bytes unread, so its socket is reset, and a reset throws away whatever the
  // server had not read yet: close only once b's buttons have reached a.
  bool relayed = false;
  std::vector<uint8_t> payload;
  for (int k = 0; k < 10 && !relayed && a.Receive(payload, 3000); ++k) {
    Message m;
    relayed = ParseMessage(payload.data(), payload.size(), m) == ParseResult::Ok && m.kind == Kind::PeerInput;
  }
  ASSERT_TRUE(relayed);
  b.Close();
  bool toldDropped = false;
  for (int k = 0; k < 10 && !toldDropped && a.Receive(payload, 3000); ++k) {
    Message m;
    toldDropped = ParseMessage(payload.data(), payload.size(), m) == ParseResult::Ok && m.kind == Kind::PeerDropped &&
                  m.seconds == 1;
  }
  EXPECT_TRUE(toldDropped);
  ASSERT_TRUE(ReceiveEnd(a, reason, text));
  EXPECT_EQ(reason, EndReason::PeerLeft) << text;
  EXPECT_TRUE(Logged("room " + code + " ended: the other player left (dropped for 1 s); 1 ticks")) << server.Log();
}

}  // namespace
