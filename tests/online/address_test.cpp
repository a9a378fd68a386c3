// How parvona-online reads a server and a join argument, and the link it prints.
#include <gtest/gtest.h>

#include "online/address.h"

namespace {

TEST(OnlineAddress, ServerNamesBecomeWebSocketAddresses) {
  struct Case {
    const char* server;
    const char* url;  // null: refused
  } cases[] = {
      {"", "ws://127.0.0.1:7373/"},
      {"example.org", "ws://example.org:7373/"},
      {"example.org:8080", "ws://example.org:8080/"},
      {"[::1]", "ws://[::1]:7373/"},
      {"[::1]:9000", "ws://[::1]:9000/"},
      {"http://example.org:7373/", "ws://example.org:7373/"},
      {"https://play.example.org/", "wss://play.example.org/"},
      {"http://example.org:7373/#ABCDEF", "ws://example.org:7373/"},
      {"wss://play.example.org/rooms", "wss://play.example.org/rooms"},
      {"ftp://example.org", nullptr},
      {"example.org:0", nullptr},
      {"example.org:99999", nullptr},
      {"http://", nullptr},
  };
  for (const Case& c : cases) {
    // The marker text shows that a refused server leaves the caller's url as it was, while error
    // must be filled.
    std::string url = "unchanged", error;
    const bool ok = ServerUrl(c.server, url, error);
    if (c.url) {
      EXPECT_TRUE(ok) << c.server << ": " << error;
      EXPECT_EQ(url, c.url) << c.server;
    } else {
      EXPECT_FALSE(ok) << c.server << " gave " << url;
      EXPECT_EQ(url, "unchanged");
      EXPECT_FALSE(error.empty());
    }
  }
}

// Codes are six characters and come back in upper case. A link is accepted only with a code after
// its #, and the server before it goes through the same scheme change as in ServerUrl.
TEST(OnlineAddress, JoinTakesACodeOrALink) {
  struct Case {
    const char* arg;
    const char* code;  // null: refused
    const char* url;   // what the link names, "" when nothing
  } cases[] = {
      {"ABCDEF", "ABCDEF", ""},
      {"abcdef", "ABCDEF", ""},
      {"http://example.org:7373/#XYZ234", "XYZ234", "ws://example.org:7373/"},
      {"https://play.example.org/#XYZ234", "XYZ234", "wss://play.example.org/"},
      {"#XYZ234", "XYZ234", ""},
      {"ABCDE", nullptr, ""},
      {"ABCDEFG", nullptr, ""},
      {"ABCDE0", nullptr, ""},  // 0 and O, 1, I and L look alike: never in a code
      {"ABCDEI", nullptr, ""},
      {"http://example.org:7373/", nullptr, ""},
      {"ftp://example.org/#ABCDEF", nullptr, ""},
  };
  for (const Case& c : cases) {
    // Fresh strings for each row: an expected url of "" then means that this argument named no
    // server, not that an earlier row's was left over.
    std::string code, url, error;
    const bool ok = ParseJoin(c.arg, code, url, error);
    if (c.code) {
      EXPECT_TRUE(ok) << c.arg << ": " << error;
      EXPECT_EQ(code, c.code) << c.arg;
      EXPECT_EQ(url, c.url) << c.arg;
    } else {
      // For a refused argument only the result and the error are checked, not what code and url
      // hold.
      EXPECT_FALSE(ok) << c.arg;
      EXPECT_FALSE(error.empty());
    }
  }
}

// RoomLink turns ws into http and wss into https, keeps the host and port, brackets included, and
// puts the code after the #.
TEST(OnlineAddress, TheLinkNamesTheServerAPageCanReach) {
  EXPECT_EQ(RoomLink("ws://127.0.0.1:7373/", "ABCDEF"), "http://127.0.0.1:7373/#ABCDEF");
  EXPECT_EQ(RoomLink("wss://play.example.org/", "ABCDEF"), "https://play.example.org/#ABCDEF");
  EXPECT_EQ(RoomLink("wss://play.example.org:8443/", "ABCDEF"), "https://play.example.org:8443/#ABCDEF");
  EXPECT_EQ(RoomLink("ws://[::1]:9000/", "ABCDEF"), "http://[::1]:9000/#ABCDEF");
  // The link joins the room it came from.
  std::string code, url, error;
  // Feeds a printed link back through ParseJoin, which must return the same code and the very ws
  // address it was made from.
  ASSERT_TRUE(ParseJoin(RoomLink("ws://example.org:7400/", "XYZ234"), code, url, error)) << error;
  EXPECT_EQ(code, "XYZ234");
  EXPECT_EQ(url, "ws://example.org:7400/");
}

}  // namespace
