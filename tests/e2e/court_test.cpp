// The players under the keys: walking, jumping, and player 2's arrows in TwoPlayer.
#include <X11/keysym.h>

#include <algorithm>
#include <vector>

#include "game_run.h"

namespace {

constexpr int Ground = SpriteTop(430);
constexpr int JumpHeight = 60;  // pixels, over 20 ticks

struct Seen {
  double ms;
  SpriteSpot spot;
};

// Half courts: player 1 keeps x in [-20, 320], player 2 in [320, 660].
int MinLeft(int number) { return SpriteLeft(number == 1 ? -20 : 320); }
int MaxLeft(int number) { return SpriteLeft(number == 1 ? 320 : 660); }

struct Walk {
  unsigned long key;
  int direction;  // +1 right, -1 left
};

class CourtRun : public GameRun {
 protected:
  // Where player `number` stands on the ground.
  SpriteSpot Find(int number, const char* label) {
    last = Capture(label);
    return LocatePlayer(last, number, MinLeft(number), MaxLeft(number), Ground, Ground);
  }

  // Start-up shows the bare court before the match's first frame: wait for the player.
  SpriteSpot WaitForPlayer(int number) {
    SpriteSpot spot;
    const bool seen = WaitFor(StartLimitMs, [&] { return (spot = Find(number, "standing")).score >= 0.9; });
    EXPECT_TRUE(seen) << "player " << number << " not seen standing within " << StartLimitMs << " ms; best match "
                      << spot.score << " at top-left (" << spot.x << ", " << spot.y << ")";
    return spot;
  }

  void StartInMode(bool twoPlayer) {
    const Art& art = GameArt();
    StartGame();
    ASSERT_NE(WaitForWindow(), 0u);
    ASSERT_TRUE(ShowsCourt(WaitForCourt(art.courtA, art.courtB, "VsCpu court", StartLimitMs), art.courtA, art.courtB));
    if (twoPlayer) {
      Tap(XK_m);
      ASSERT_TRUE(
          ShowsCourt(WaitForCourt(art.courtB, art.courtA, "TwoPlayer court", ReactLimitMs), art.courtB, art.courtA));
    }
  }

  // Holds the key until the player has walked 100 px that way; returns where it stopped.
  int WalkWhileHeld(int number, const Walk& walk, int from) {
    Press(walk.key);
    std::vector<Seen> seen;
    const auto start = Clock::now();
    SpriteSpot spot;
    const bool far = WaitFor(ReactLimitMs, [&] {
      spot = Find(number, "walking");
      if (spot.score >= 0.8 && spot.x != from) seen.push_back({MsSince(start), spot});
      return spot.score >= 0.8 && (spot.x - from) * walk.direction >= 100;
    });
    Release(walk.key);
    EXPECT_TRUE(far) << "player " << number << " expected to walk 100 px " << (walk.direction > 0 ? "right" : "left")
                     << " while the key is held (2 px a tick); after " << ReactLimitMs << " ms its sprite is at x "
                     << spot.x << " (from " << from << "), match " << spot.score;
    if (far && seen.size() >= 2) {
      // Game time follows the clock, so the pace shows over a few hundred ms.
      const double pxPerMs =
          (seen.back().spot.x - seen.front().spot.x) * walk.direction / (seen.back().ms - seen.front().ms);
      std::cout << "player " << number << " walked at " << pxPerMs << " px/ms\n";
      EXPECT_GT(pxPerMs, 0.14) << "walking pace expected near 0.2 px/ms (2 px a 10 ms tick)";
      EXPECT_LT(pxPerMs, 0.26) << "walking pace expected near 0.2 px/ms (2 px a 10 ms tick)";
    }
    // Once the key is up the player stands: two captures in a row agree.
    int previous = -1000;
    int stopped = spot.x;
    const bool still = WaitFor(ReactLimitMs, [&] {
      const SpriteSpot now = Find(number, "stopping");
      const bool same = now.x == previous;
      previous = now.x;
      stopped = now.x;
      return same;
    });
    EXPECT_TRUE(still) << "player " << number << " kept moving after the key was released";
    EXPECT_EQ((stopped - from) % 2, 0) << "walking goes in steps of 2 px; moved " << stopped - from;
    return stopped;
  }

  // Holds the jump key until the player leaves the ground, then watches it come down.
  void JumpOnce(int number, unsigned long key, int left) {
    Press(key);
    SpriteSpot spot;
    const bool up = WaitFor(ReactLimitMs, [&] {
      last = Capture("jumping");
      spot = LocatePlayer(last, number, left, left, Ground - JumpHeight - 10, Ground);
      return spot.score >= 0.8 && spot.y < Ground;
    });
    Release(key);
    ASSERT_TRUE(up) << "player " << number << " expected to jump while its jump key is held; its sprite stays at y "
                    << spot.y << " (ground " << Ground << "), match " << spot.score;
    int highest = spot.y;
    const bool down = WaitFor(ReactLimitMs, [&] {
      last = Capture("jumping");
      spot = LocatePlayer(last, number, left, left, Ground - JumpHeight - 10, Ground);
      if (spot.score >= 0.8) highest = std::min(highest, spot.y);
      return spot.score >= 0.8 && spot.y == Ground;
    });
    EXPECT_TRUE(down) << "player " << number << " expected back on the ground; sprite top at y " << spot.y;
    std::cout << "player " << number << " jump peak seen " << Ground - highest << " px up\n";
    // Captures come every few ms, so the top of the 60 px arc is seen within a few pixels.
    EXPECT_LE(Ground - highest, JumpHeight) << "jumped higher than " << JumpHeight << " px";
    EXPECT_GE(Ground - highest, JumpHeight - 15)
        << "jump peak seen " << Ground - highest << " px up, expected " << JumpHeight;
  }

  Picture last;
};

using PlayerKeysTest = CourtRun;

TEST_F(PlayerKeysTest, HeldDAndAWalkPlayerOne) {
  StartInMode(false);
  const SpriteSpot start = WaitForPlayer(1);
  ASSERT_GE(start.score, 0.9);
  ASSERT_EQ(start.x, SpriteLeft(90));
  int x = start.x;
  for (const Walk& walk : {Walk{XK_d, +1}, Walk{XK_a, -1}}) {
    SCOPED_TRACE(walk.direction > 0 ? "D" : "A");
    x = WalkWhileHeld(1, walk, x);
    if (HasFailure()) return;
  }
}

TEST_F(PlayerKeysTest, WMakesPlayerOneJump) {
  StartInMode(false);
  ASSERT_EQ(WaitForPlayer(1).x, SpriteLeft(90));
  JumpOnce(1, XK_w, SpriteLeft(90));
}

TEST_F(PlayerKeysTest, ArrowsMovePlayerTwoInTwoPlayer) {
  StartInMode(true);
  const SpriteSpot start = WaitForPlayer(2);
  ASSERT_GE(start.score, 0.9);
  ASSERT_EQ(start.x, SpriteLeft(480)) << "a new match puts player 2 at x 480";
  JumpOnce(2, XK_Up, start.x);
  if (HasFailure()) return;
  int x = start.x;
  for (const Walk& walk : {Walk{XK_Left, -1}, Walk{XK_Right, +1}}) {
    x = WalkWhileHeld(2, walk, x);
    if (HasFailure()) return;
  }
  const SpriteSpot p1 = Find(1, "player 1");
  EXPECT_EQ(p1.x, SpriteLeft(90)) << "the arrows must not move player 1";
}

}  // namespace
