// What the player sees: the window, the first court, the players, the scores, and the mode key's court switch.
#include <X11/keysym.h>

#include <sstream>

#include "game_run.h"

namespace {

using ScreenTest = GameRun;

// Best frame of a strip at a fixed spot.
SpriteSpot BestFrameAt(const Picture& capture, const Strip& strip, int x, int y) {
  SpriteSpot best{x, y, -1, -1.0};
  for (int frame = 0; frame < strip.frames; ++frame) {
    const double score = FrameScore(capture, strip, frame, x, y);
    if (score > best.score) best = {x, y, frame, score};
  }
  return best;
}

// What the first drawn frames must show besides the court; says what is missing.
bool ShowsPlayersAndZeroScores(const Picture& capture, std::string* missing) {
  const Art& art = GameArt();
  std::ostringstream why;
  // Player 1 stands still without keys; the CPU may already be walking player 2.
  const SpriteSpot p1 = BestFrameAt(capture, art.player1, SpriteLeft(90), SpriteTop(430));
  if (p1.score < 0.9)
    why << "player 1 expected at its start (90, 430), its best frame " << p1.frame << " matches " << p1.score << "; ";
  const SpriteSpot p2 = LocatePlayer(capture, 2, SpriteLeft(320), SpriteLeft(660), SpriteTop(430) - 60, SpriteTop(430));
  if (p2.score < 0.9)
    why << "player 2 expected on the right half, best match " << p2.score << " at top-left (" << p2.x << ", " << p2.y
        << "); ";
  // Both scores read 00: the digit strip's frame 0 at both digit places of each.
  for (int x : {20, 55, 550, 585}) {
    const SpriteSpot digit = BestFrameAt(capture, art.digits, x, 10);
    const double zero = FrameScore(capture, art.digits, 0, x, 10);
    if (zero < 0.9 || zero < digit.score)
      why << "digit 0 expected at (" << x << ", 10): it matches " << zero << ", digit " << digit.frame << " matches "
          << digit.score << "; ";
  }
  *missing = why.str();
  return missing->empty();
}

TEST_F(ScreenTest, FirstPicturesShowWindowCourtPlayersAndScores) {
  StartGame();
  ASSERT_NE(WaitForWindow(), 0u) << "expected the game's window within " << StartLimitMs << " ms; none was mapped";
  int w = 0, h = 0;
  ASSERT_TRUE(WindowSize(server.display(), window, &w, &h));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  std::string caption;
  WaitFor(ReactLimitMs, [&] { return (caption = WindowCaption(server.display(), window)) == "Parvona"; });
  EXPECT_EQ(caption, "Parvona");

  // Start-up shows the bare court first; the first frame of the match follows.
  const Art& art = GameArt();
  const Picture court = WaitForCourt(art.courtA, art.courtB, "VsCpu court", StartLimitMs);
  ASSERT_TRUE(ShowsCourt(court, art.courtA, art.courtB));
  std::string missing;
  const bool complete = WaitFor(StartLimitMs, [&] {
    const Picture frame = Capture("first frames");
    return ShowsCourt(frame, art.courtA, art.courtB) && ShowsPlayersAndZeroScores(frame, &missing);
  });
  EXPECT_TRUE(complete) << "expected the VsCpu court with both players and 00 00 within " << StartLimitMs
                        << " ms; the last capture lacks: " << missing;
}

TEST_F(ScreenTest, ReleasingModeKeySwitchesCourt) {
  const Art& art = GameArt();
  StartGame();
  ASSERT_NE(WaitForWindow(), 0u);
  ASSERT_TRUE(ShowsCourt(WaitForCourt(art.courtA, art.courtB, "VsCpu court", StartLimitMs), art.courtA, art.courtB));

  // The switch acts on the release: a held key leaves the court as it is for
  // many passes of the game's loop (each at most 10 ms).
  Press(XK_m);
  const auto pressed = Clock::now();
  int stillA = 0;
  while (MsSince(pressed) < 150) stillA += ShowsCourt(Capture("m-held"), art.courtA, art.courtB) ? 1 : 0;
  EXPECT_GE(stillA, 2) << "the VsCpu court should stay while M is only held";
  EXPECT_TRUE(ShowsCourt(Capture("m-held"), art.courtA, art.courtB)) << "the court switched on the press of M";

  Release(XK_m);
  const auto released = Clock::now();
  WaitForCourt(art.courtB, art.courtA, "TwoPlayer court after releasing M", ReactLimitMs);
  std::cout << "TwoPlayer court seen " << MsSince(released) << " ms after M was released\n";

  Tap(XK_m);
  WaitForCourt(art.courtA, art.courtB, "VsCpu court after releasing M again", ReactLimitMs);
}

}  // namespace
