// Replays stepped: the recorder's file reaches the room's own hash and marks the ticks where
// points and matches ended; the viewer's match after any seek is the one stepped straight from
// the start; playing follows the speed and stops at the end.
#include <gtest/gtest.h>

#include <random>

#include "net/match_sim.h"
#include "replay/replay_viewer.h"

namespace {

// A room as the server steps it, recorded as it goes, with the match after every tick kept.
struct Room {
  ReplayFile file;
  std::vector<MatchState> after;  // after[t]: the match after tick t
  uint64_t hash = 0;
  std::vector<uint32_t> scored, ended;  // ticks whose step scored a point, ended a match
};

// Side 1 walks and jumps at random; side 2 mostly stands: points come quickly, so a few
// minutes hold whole matches.
Room PlayedRoom(uint32_t ticks, uint64_t seed) {
  std::mt19937_64 random(seed);
  MatchSim sim;
  sim.Reset();
  ReplayRecorder recorder;
  Room room;
  room.after.push_back(sim.State());
  uint8_t held[2] = {0, 0};
  uint32_t until[2] = {0, 0};
  for (uint32_t t = 1; t <= ticks; ++t) {
    for (int side = 0; side < 2; ++side) {
      if (t >= until[side]) {
        held[side] = side == 0 || random() % 4 == 0 ? static_cast<uint8_t>(random() % 8) : 0;
        until[side] = t + 5 + static_cast<uint32_t>(random() % 60);
      }
    }
    sim.Advance(held[0], held[1], false);
    recorder.Add(held[0], held[1]);
    room.after.push_back(sim.State());
    uint8_t p1 = 0, p2 = 0;
    for (const TickEvent& e : sim.Events()) {
      if (e.kind == TickEventKind::Point || e.kind == TickEventKind::Fault) {
        room.scored.push_back(t);
        break;
      }
    }
    if (sim.MatchEnded(p1, p2)) room.ended.push_back(t);
  }
  room.hash = sim.Hash();
  room.file = recorder.Finish(1797552000);
  return room;
}

const Room& TenMinutes() {
  static const Room room = PlayedRoom(60000, 7);
  return room;
}

TEST(ReplayRecorder, ItsFileReachesTheRoomsHashAndMarksEveryPointAndMatch) {
  const Room& room = TenMinutes();
  EXPECT_EQ(room.file.Ticks(), 60000u);
  EXPECT_EQ(room.file.finalHash, room.hash);
  EXPECT_EQ(room.file.stateEncoding, StateEncodingVersion);
  ASSERT_GE(room.ended.size(), 1u) << "the fixture should hold a whole match";
  std::vector<uint32_t> points, matches;
  for (const ReplayMark& mark : room.file.marks) {
    (mark.kind == ReplayMark::Kind::Point ? points : matches).push_back(mark.tick);
    if (mark.kind == ReplayMark::Kind::Point && mark.tick != room.ended.front()) {
      EXPECT_EQ(mark.points1, room.after[mark.tick].scoreboard.points1) << mark.tick;
      EXPECT_EQ(mark.points2, room.after[mark.tick].scoreboard.points2) << mark.tick;
    }
  }
  EXPECT_EQ(points, room.scored);
  EXPECT_EQ(matches, room.ended);
  // A match's mark carries its final score: one side reached the end.
  for (const ReplayMark& mark : room.file.marks) {
    if (mark.kind == ReplayMark::Kind::Match) {
      EXPECT_GE(std::max(mark.points1, mark.points2), 15) << mark.tick;
    }
  }
  // Written and read back, it opens.
  ReplayFile back;
  const std::vector<uint8_t> bytes = WriteReplay(room.file);
  ASSERT_EQ(ReadReplay(bytes.data(), bytes.size(), back), ReplayError::None);
  ReplayViewer viewer;
  EXPECT_EQ(viewer.Open(back), ReplayOpenError::None);
}

TEST(ReplayViewer, TheMatchAfterAnySeekIsTheOneSteppedStraight) {
  const Room& room = TenMinutes();
  ReplayViewer viewer;
  ASSERT_EQ(viewer.Open(room.file), ReplayOpenError::None);
  const uint32_t last = room.file.Ticks();
  std::vector<uint32_t> ticks = {0, 1, 99, 100, 101, last - 1, last, last + 50,
                                 room.scored.front(), room.scored.back(), room.ended.front(),
                                 room.ended.front() + 1};  // a new match's first tick
  std::mt19937 random(3);
  for (int i = 0; i < 40; ++i) ticks.push_back(static_cast<uint32_t>(random() % (last + 1)));
  for (uint32_t tick : ticks) {
    viewer.Seek(tick);
    const uint32_t expected = std::min(tick, last);
    ASSERT_EQ(viewer.Tick(), expected);
    EXPECT_TRUE(SameState(viewer.State(), room.after[expected])) << "after a seek to " << tick;
    EXPECT_EQ(viewer.Events().count, 0) << "a seek plays no tick's sounds";
  }
  // Then stepping on from a seek stays on the straight path.
  viewer.Seek(12345);
  viewer.Command(ViewerCommand::PlayPause);
  for (int i = 0; i < 150; ++i) viewer.Command(ViewerCommand::FrameForward);
  EXPECT_TRUE(SameState(viewer.State(), room.after[12495]));
  viewer.Command(ViewerCommand::FrameBack);
  EXPECT_TRUE(SameState(viewer.State(), room.after[12494]));
  EXPECT_EQ(viewer.Held(1), room.file.buttons1[12493]);
  EXPECT_EQ(viewer.Held(2), room.file.buttons2[12493]);
}

TEST(ReplayViewer, AReplayThatMissesItsHashOrSpeaksAnotherEncodingIsRefused) {
  ReplayFile other = TenMinutes().file;
  other.finalHash ^= 1;
  ReplayViewer viewer;
  EXPECT_EQ(viewer.Open(other), ReplayOpenError::OtherGame);
  other = TenMinutes().file;
  other.stateEncoding = StateEncodingVersion + 1;
  EXPECT_EQ(viewer.Open(other), ReplayOpenError::OtherEncoding);
  ReplayFile empty;
  empty.stateEncoding = StateEncodingVersion;
  empty.finalHash = PlayedRoom(0, 1).hash;
  ASSERT_EQ(viewer.Open(empty), ReplayOpenError::None);
  EXPECT_EQ(viewer.Play(1000000), 0);
  EXPECT_TRUE(viewer.Paused());
}

TEST(ReplayViewer, KeysSeekPlayAtEverySpeedAndStopAtTheEnd) {
  const Room& room = TenMinutes();
  ReplayViewer viewer;
  ASSERT_EQ(viewer.Open(room.file), ReplayOpenError::None);
  // Speeds: the ticks that 80 ms of play holds.
  const int expected[] = {2, 4, 8, 16, 32};
  viewer.Command(ViewerCommand::Slower);
  viewer.Command(ViewerCommand::Slower);
  viewer.Command(ViewerCommand::Slower);  // no slower than the slowest
  for (int speed = 0; speed < ViewerSpeedCount; ++speed) {
    ASSERT_EQ(viewer.Speed(), speed);
    EXPECT_EQ(viewer.Audible(), speed == ViewerNormalSpeed);
    int stepped = 0;
    for (int i = 0; i < 8; ++i) stepped += viewer.Play(10000);
    EXPECT_EQ(stepped, expected[speed]) << "speed " << speed;
    viewer.Command(ViewerCommand::Faster);
  }
  EXPECT_EQ(viewer.Speed(), ViewerSpeedCount - 1);
  // A long stall steps at most a tenth of a second's worth.
  viewer.Seek(1000);
  EXPECT_EQ(viewer.Play(5000000), 40);

  viewer.Seek(5000);
  viewer.Command(ViewerCommand::Forward);
  EXPECT_EQ(viewer.Tick(), 5100u);
  viewer.Command(ViewerCommand::BackFar);
  EXPECT_EQ(viewer.Tick(), 4100u);
  viewer.Command(ViewerCommand::ForwardFar);
  viewer.Command(ViewerCommand::Back);
  EXPECT_EQ(viewer.Tick(), 5000u);

  // Point to point: the next point's end, and back to the one before it a second later.
  const uint32_t a = room.scored[2], b = room.scored[3];
  viewer.Seek(a);
  viewer.Command(ViewerCommand::NextPoint);
  EXPECT_EQ(viewer.Tick(), b);
  viewer.Seek(b + 150);
  viewer.Command(ViewerCommand::PreviousPoint);
  EXPECT_EQ(viewer.Tick(), b);
  viewer.Command(ViewerCommand::PreviousPoint);
  EXPECT_EQ(viewer.Tick(), a) << "pressed again at a point's end, it goes on back";
  viewer.Command(ViewerCommand::Home);
  EXPECT_EQ(viewer.Tick(), 0u);
  viewer.Command(ViewerCommand::PreviousPoint);
  EXPECT_EQ(viewer.Tick(), 0u);

  // At the end it pauses; Space then plays again from the start.
  viewer.Command(ViewerCommand::End);
  EXPECT_EQ(viewer.Tick(), room.file.Ticks());
  EXPECT_TRUE(viewer.Paused());
  viewer.Command(ViewerCommand::PlayPause);
  EXPECT_FALSE(viewer.Paused());
  EXPECT_EQ(viewer.Tick(), 0u);
  viewer.Command(ViewerCommand::ToggleButtons);
  EXPECT_TRUE(viewer.ShowButtons());
}

TEST(ReplayViewer, ClockText) {
  EXPECT_EQ(ViewerClockText(0), "0:00");
  EXPECT_EQ(ViewerClockText(5999), "0:59");
  EXPECT_EQ(ViewerClockText(180000), "30:00");
}

}  // namespace
