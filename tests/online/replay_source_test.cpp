// What parvona-online --replay takes: a file, or a server's link to a replay, whose name is
// checked before anything connects.
#include <gtest/gtest.h>

#include "online/replay_source.h"

namespace {

// Tables of arguments go through ParseReplaySource, which either fills a ReplaySource or refuses
// with a message. Accepted links are compared part by part: encryption, host, port and the path to
// request. Refused ones must also leave the caller's source as it was. No server is needed, as the
// tests look just at the parsed result.
const std::string Name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // 26 of A-Z2-7
// The six digits and the letters A to T, again 26 characters: with Name, the whole alphabet is
// used.
const std::string Digits = "234567ABCDEFGHIJKLMNOPQRST";

TEST(ReplaySource, FilesAndLinksToAServersReplay) {
  // Without a port, http gives 80 and https 443, and an IPv6 host loses its brackets. A link's
  // page gives way to the replay's path: /parvona/index.html#replay=X asks for /parvona/replays/X.
  struct Case {
    std::string arg;
    bool remote, tls;
    std::string host;
    int port;
    std::string path;  // the request; for a file, its path
  } cases[] = {
      {"match.pvr", false, false, "", 0, "match.pvr"},
      {"/tmp/rooms/2026-12-18 K7QF3M.pvr", false, false, "", 0, "/tmp/rooms/2026-12-18 K7QF3M.pvr"},
      {"http://127.0.0.1:7373/#replay=" + Name, true, false, "127.0.0.1", 7373, "/replays/" + Name},
      {"http://127.0.0.1:7373#replay=" + Digits, true, false, "127.0.0.1", 7373, "/replays/" + Digits},
      {"https://play.example.org/#replay=" + Name, true, true, "play.example.org", 443, "/replays/" + Name},
      {"http://play.example.org/replays/" + Name, true, false, "play.example.org", 80, "/replays/" + Name},
      {"https://[::1]:8443/replays/" + Name, true, true, "::1", 8443, "/replays/" + Name},
      // A shard's replays: the room code's letter first.
      {"http://h:7373/#replay=K" + Name, true, false, "h", 7373, "/replays/K" + Name},
      {"http://h:7373/replays/9" + Name, true, false, "h", 7373, "/replays/9" + Name},
      // Behind a front's own path: beside the page the link opens, as a browser resolves it.
      {"https://example.org/parvona/#replay=" + Name, true, true, "example.org", 443, "/parvona/replays/" + Name},
      {"https://example.org/parvona/index.html#replay=" + Name, true, true, "example.org", 443,
       "/parvona/replays/" + Name},
      {"https://example.org/parvona/replays/" + Name, true, true, "example.org", 443, "/parvona/replays/" + Name},
  };
  for (const Case& c : cases) {
    ReplaySource source;
    std::string error;
    ASSERT_TRUE(ParseReplaySource(c.arg, source, error)) << c.arg << ": " << error;
    EXPECT_EQ(source.remote, c.remote) << c.arg;
    // A file's argument is kept as given, space and all. The row's host and port are not compared.
    if (!c.remote) {
      EXPECT_EQ(source.file, c.path) << c.arg;
      continue;
    }
    EXPECT_EQ(source.tls, c.tls) << c.arg;
    EXPECT_EQ(source.host, c.host) << c.arg;
    EXPECT_EQ(source.port, c.port) << c.arg;
    EXPECT_EQ(source.path, c.path) << c.arg;
    EXPECT_TRUE(source.file.empty()) << c.arg;
  }
}

TEST(ReplaySource, NamesAServerNeverGivesAndOtherLinksAreRefused) {
  // The wrong lengths are 25 and 28. One character too many would not do: 27 can be a shard's
  // letter followed by a name of 26. The row with %41 shows that escapes are not decoded into
  // letters, and port 99999 is above the highest, 65535.
  const std::string refused[] = {
      "http://h:7373/#replay=" + Name.substr(1),
      "http://h:7373/#replay=" + Name + "AB",
      "http://h:7373/#replay=O" + Name,  // O is not a room code's letter
      "http://h:7373/#replay=abcdefghijklmnopqrstuvwxyz",
      "http://h:7373/#replay=ABCDEFGHIJKLMNOPQRSTUVWXY1",
      "http://h:7373/#replay=%41BCDEFGHIJKLMNOPQRSTUVWXYZ",
      "http://h:7373/replays/../../etc/passwd",
      "http://h:7373/replays/" + Name + "/x",
      "http://h:7373/replays/" + Name + "?x=1",
      // Links that are not a replay's.
      "http://h:7373/#K7QF3M",
      "http://h:7373/#watch=K7QF3M",
      "http://h:7373/",
      "http://h:7373/replays/",
      "http:///#replay=" + Name,
      "http://h:99999/#replay=" + Name,
      "http://h/?a=/#replay=" + Name,
      "ws://h:7373/replays/" + Name,
      "ftp://h/replays/" + Name,
      "",
  };
  for (const std::string& arg : refused) {
    ReplaySource source;
    // A mark to find again: a parser that wrote to the source before it had checked the whole link
    // would wipe it.
    source.file = "unchanged";
    std::string error;
    EXPECT_FALSE(ParseReplaySource(arg, source, error)) << arg;
    EXPECT_FALSE(error.empty()) << arg;
    EXPECT_EQ(source.file, "unchanged") << arg;
    EXPECT_FALSE(source.remote) << arg;
  }
}

TEST(ReplaySource, ARefusedNameIsNamedInTheMessage) {
  ReplaySource source;
  std::string error;
  ASSERT_FALSE(ParseReplaySource("http://h:7373/#replay=NOTANAME", source, error));
  // The search minds case, so NOTANAME itself does not satisfy the next check for "name": the
  // message has to say what was wrong as well as quote it.
  EXPECT_NE(error.find("NOTANAME"), std::string::npos) << error;
  EXPECT_NE(error.find("name"), std::string::npos) << error;
}

}  // namespace
