// A server's replay fetched over HTTP: the body, a replay the server no longer keeps, answers
// too large (announced or streamed, no more read), silence bounded by the time limit. Then
// parvona-online --replay itself: every way a replay cannot be opened says why before any
// window, and a link's replay opens as the file does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "http_stub.h"
#include "online/replay_fetch.h"
#include "online/replay_source.h"
#include "replay/replay_file.h"
#include "replay/replay_walk.h"
#include "support/child_process.h"

namespace {

// The first tests call FetchReplay inside this process against an HttpStub, and the later ones run
// the built parvona-online as a child and judge it by its exit status and its printed text. Both
// use the same made-up replay from ReplayBytes, so what the stub serves, what a file holds and
// what must come back can be compared byte for byte. Links go through ParseReplaySource first, in
// SourceAt or in the program itself, so the path the stub records also shows how the link was
// read.
const std::string Name = "MZXW6YTBOI2DEMBQGAYTAMJRGE";

// Made-up play, as parvona-replaygen makes it: side 1 busy, side 2 mostly still.
ReplayFile MadeUpReplay(uint32_t ticks) {
  // The fixed seed makes equal tick counts give equal play. The altered replays further down rely
  // on this: they differ from the good one just in the field they change.
  std::mt19937_64 random(11);
  ReplayRecorder recorder;
  uint8_t held[2] = {0, 0};
  uint32_t until[2] = {0, 0};
  for (uint32_t t = 1; t <= ticks; ++t) {
    for (int side = 0; side < 2; ++side) {
      // Both sides draw on tick 1, as until starts at 0. A draw then holds for 5 to 64 ticks: at t
      // = 1 with a remainder of 10, until becomes 16 and the buttons stay through tick 15.
      if (t >= until[side]) {
        // The condition groups as (side == 0 or one chance in four) ? buttons : none. The first
        // side takes no chance draw, so reordering the test would shift the random sequence and
        // change the replay.
        held[side] = side == 0 || random() % 4 == 0 ? static_cast<uint8_t>(random() % 8) : 0;
        until[side] = t + 5 + static_cast<uint32_t>(random() % 60);
      }
    }
    recorder.Add(held[0], held[1]);
  }
  return recorder.Finish(1797552000);
}

const std::vector<uint8_t>& ReplayBytes() {
  // Built at the first call and kept to the program's end, so the reference stays valid and
  // iterators from separate calls belong to one vector.
  static const std::vector<uint8_t> bytes = WriteReplay(MadeUpReplay(3000));
  return bytes;
}

std::string AsString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

ReplaySource SourceAt(const std::string& link) {
  ReplaySource source;
  std::string error;
  // EXPECT, since gtest's ASSERT macros return without a value and cannot stand in a function that
  // returns one. After a failed parse the caller goes on with the source as it is.
  EXPECT_TRUE(ParseReplaySource(link, source, error)) << error;
  return source;
}

TEST(ReplayFetch, TheServersAnswerBecomesTheReplayOrSaysWhyNot) {
  struct Case {
    const char* what;
    HttpAnswer answer;
    FetchResult result;
    const char* says;  // in the error
  };
  // The last two numbers of an answer are a length to announce and a count of bytes to stream. The
  // case cut short announces 1000 bytes and sends 4, so the connection ends 996 bytes early.
  const Case cases[] = {
      {"the replay", {200, AsString(ReplayBytes()), true, 0, 0}, FetchResult::Fetched, ""},
      {"the replay, its end the connection's", {200, AsString(ReplayBytes()), false, 0, 0}, FetchResult::Fetched, ""},
      {"no such replay", {404, "no", true, 0, 0}, FetchResult::NotFound, "no longer keeps this replay"},
      {"a server's failure", {500, "", true, 0, 0}, FetchResult::Failed, "500"},
      {"too large, announced", {200, "", true, MaxReplayBytes + 1, 0}, FetchResult::TooLarge, "too large"},
      {"too large, streamed", {200, "", false, 0, 2 * MaxReplayBytes}, FetchResult::TooLarge, "too large"},
      {"cut short", {200, "PVRP", true, 1000, 0}, FetchResult::Failed, "closed before"},
      {"silence", {0, "", true, 0, 0}, FetchResult::Failed, "within 0.5 s"},
  };
  for (const Case& c : cases) {
    // A new stub for each case, so the paths and sent bytes checked below belong to this one
    // fetch.
    HttpStub stub([&](const std::string&) { return c.answer; });
    ASSERT_GT(stub.Port(), 0);
    // Old contents on purpose: a fetch that works must replace them, not append, and one that
    // fails must leave the vector empty.
    std::vector<uint8_t> bytes{1, 2, 3};
    std::string error;
    // Only the silent server waits for the time limit: the others end as soon as they are read.
    const int timeoutMs = c.answer.status == 0 ? 500 : 20000;
    const FetchResult result = FetchReplay(SourceAt(stub.Url() + "/#replay=" + Name), bytes, error, timeoutMs);
    EXPECT_EQ(result, c.result) << c.what << ": " << error;
    // An empty says is found at position 0 of any text, so the fetched cases put no demand on the
    // error.
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    // The list must hold exactly one path: a second request, such as a retry, would fail here too.
    EXPECT_EQ(stub.Paths(), std::vector<std::string>{"/replays/" + Name}) << c.what;
    if (c.result == FetchResult::Fetched) {
      EXPECT_EQ(bytes, ReplayBytes()) << c.what;
    } else {
      EXPECT_TRUE(bytes.empty()) << c.what;
    }
    // A streamed answer too large is read no further than the limit (and what sockets hold).
    if (c.answer.streamBytes) {
      EXPECT_LT(stub.BodyBytesSent(), c.answer.streamBytes) << c.what;
    }
  }
}

TEST(ReplayFetch, NoServerThereIsAFailureNotAWait) {
  std::vector<uint8_t> bytes;
  std::string error;
  const int port = ClosedPort();
  ASSERT_GT(port, 0);
  // A closed loopback port refuses the connection at once, so the 60 s limit is not what ends this
  // call.
  EXPECT_EQ(FetchReplay(SourceAt("http://127.0.0.1:" + std::to_string(port) + "/#replay=" + Name), bytes, error, 60000),
            FetchResult::Failed);
  EXPECT_NE(error.find("127.0.0.1:" + std::to_string(port)), std::string::npos) << error;
}

// A folder of the test's own, removed at its end.
struct Folder {
  std::filesystem::path path;
  Folder() {
    // The process number keeps test programs running side by side out of each other's folder.
    path = std::filesystem::temp_directory_path() / ("parvona-replay-open-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
  }
  ~Folder() {
    // The overload taking an error code does not throw for a file it cannot remove; an exception
    // leaving a destructor would end the whole test program.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string file = (path / name).string();
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before its path is handed on.
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
};

// parvona-online as a player runs it, with no display or sound card; one that does not end is
// stopped, and says so.
RunResult RunOnline(const std::vector<std::string>& args, const Folder& folder) {
  std::vector<std::string> argv{PARVONA_ONLINE_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  const std::string output = (folder.path / "output.txt").string();
  const pid_t pid = StartProcess(argv, PARVONA_SOURCE_DIR,
                                 EnvironmentWith({"DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER"},
                                                 {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}),
                                 output);
  RunResult result;
  if (pid < 0) return result;
  // The status -1 matches none of the statuses the tests expect, and the failure added here is not
  // fatal, so the output is still read and the remaining cases still run.
  if (!WaitForExit(pid, 30000, &result.status)) {
    StopProcess(pid);
    result.status = -1;
    ADD_FAILURE() << "parvona-online did not end by itself";
  }
  result.output = ReadFile(output);
  return result;
}

TEST(ReplayOpen, EveryReplayThatCannotBeWatchedSaysWhyBeforeAnyWindow) {
  Folder folder;
  const std::string good = AsString(ReplayBytes());
  ReplayFile otherGame = MadeUpReplay(3000);
  // One flipped bit leaves the play itself as it was, so the mismatch appears when the replay's
  // end is compared with the hash.
  otherGame.finalHash ^= 1;
  ReplayFile otherEncoding = MadeUpReplay(3000);
  otherEncoding.stateEncoding = static_cast<uint16_t>(otherEncoding.stateEncoding + 1);
  const std::string tooLarge = (folder.path / "large.pvr").string();
  // Starting from a good replay, grown to one byte over the limit, makes its size the reason for
  // the refusal.
  std::ofstream(tooLarge, std::ios::binary) << good;
  std::filesystem::resize_file(tooLarge, MaxReplayBytes + 1);  // sparse: a read of it all would still be quick

  struct Case {
    std::string what;
    std::vector<std::string> args;
    int status;
    std::string says;
  };
  // Status 1 is for a replay that cannot be opened, 2 for arguments refused as such. The files are
  // written while this table is built, so they exist before the first run.
  const Case cases[] = {
      {"no such file", {"--replay", (folder.path / "none.pvr").string()}, 1, "cannot read"},
      {"a folder", {"--replay", folder.path.string()}, 1, "cannot read"},
      {"cut short",
       {"--replay", folder.Write("cut.pvr", good.substr(0, good.size() / 2))},
       1,
       ReplayErrorText(ReplayError::Truncated)},
      {"not a replay",
       {"--replay", folder.Write("trace.txt", "# args: --mode 2p\nhold 10 a\n")},
       1,
       ReplayErrorText(ReplayError::NotAReplay)},
      {"too large", {"--replay", tooLarge}, 1, ReplayErrorText(ReplayError::TooLarge)},
      {"another game's hash",
       {"--replay", folder.Write("other.pvr", AsString(WriteReplay(otherGame)))},
       1,
       "another version of the game: it does not reach its final hash"},
      {"another game's encoding",
       {"--replay", folder.Write("enc.pvr", AsString(WriteReplay(otherEncoding)))},
       1,
       "another version of the game"},
      {"a name no server gives", {"--replay", "http://127.0.0.1:9/#replay=SHORT"}, 2, "not a replay's name"},
      {"an unknown option", {"--replay", folder.Write("good.pvr", good), "--fast"}, 2, "unexpected argument"},
      {"no source", {"--replay"}, 2, "--replay wants"},
  };
  for (const Case& c : cases) {
    const RunResult r = RunOnline(c.args, folder);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.output;
    EXPECT_NE(r.output.find("parvona-online: "), std::string::npos) << c.what << ": " << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.what << ": " << r.output;
  }
}

TEST(ReplayOpen, ALinksReplayOpensAsItsFileDoesAndAGoneOneSaysSo) {
  Folder folder;
  HttpStub stub([](const std::string& path) {
    if (path == "/replays/" + Name) return HttpAnswer{200, AsString(ReplayBytes()), true, 0, 0};
    return HttpAnswer{404, "not kept", true, 0, 0};
  });
  ASSERT_GT(stub.Port(), 0);
  ReplayFile file;
  // The expected ticks and hash come from reading the bytes here, not from the program's own
  // output.
  ASSERT_EQ(ReadReplay(ReplayBytes().data(), ReplayBytes().size(), file), ReplayError::None);
  char expected[64];
  // The cast matches %llx whatever type a 64-bit number has on the platform. The longest line
  // takes 39 characters, with ten digits of ticks, and fits the 64.
  std::snprintf(expected, sizeof expected, "ticks %u hash %016llx\n", file.Ticks(),
                static_cast<unsigned long long>(file.finalHash));

  const RunResult byFile = RunOnline({"--replay", folder.Write("good.pvr", AsString(ReplayBytes())), "--hash"}, folder);
  EXPECT_EQ(byFile.status, 0) << byFile.output;
  // Compared whole, so any further line the program printed would fail the test.
  EXPECT_EQ(byFile.output, expected);
  // The page's link and the direct path name the same replay and must both print what the file
  // printed.
  for (const std::string& link : {stub.Url() + "/#replay=" + Name, stub.Url() + "/replays/" + Name}) {
    const RunResult byLink = RunOnline({"--replay", link, "--hash"}, folder);
    EXPECT_EQ(byLink.status, 0) << link << ": " << byLink.output;
    EXPECT_EQ(byLink.output, expected) << link;
  }
  const std::string gone = "ZZZZZZZZZZZZZZZZZZZZZZZZZZ";
  const RunResult r = RunOnline({"--replay", stub.Url() + "/#replay=" + gone}, folder);
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_EQ(r.output, "parvona-online: the server no longer keeps this replay (or never made it)\n");
  // The last request must be for the missing name: it passed the check of names and the refusal
  // came from the server's 404.
  EXPECT_EQ(stub.Paths().back(), "/replays/" + gone);
}

}  // namespace
