// The replay viewer's picture, drawn over the game's own court.
#include "viewer/viewer_frame.h"

#include <SDL.h>

#include <algorithm>

#include "app/context.h"
#include "app/frame.h"
#include "net/protocol.h"
#include "online/court_status.h"
#include "replay/replay_viewer.h"

namespace {

// Draws one replay tick over the court and turns presses on the seek bar back into ticks.
// DrawViewer puts the viewer's match into ctx.match, has the court drawn from it, then paints the
// bar, the button boxes if they are on, and the status line, so later calls cover earlier ones.
// BarX takes a tick to a pixel and SeekBarTick a pixel to a tick, both over the span from
// SeekBarLeft to SeekBarRight.
constexpr int HitSlack = 8;
const char* const SpeedNames[ViewerSpeedCount] = {"1/4x", "1/2x", "1x", "2x", "4x"};

void Fill(SDL_Surface* screen, int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
  SDL_Rect rect{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
  SDL_FillRect(screen, &rect, SDL_MapRGB(screen->format, r, g, b));
}

int BarX(uint32_t tick, uint32_t ticks) {
  const int width = SeekBarRight - SeekBarLeft;
  // A replay with no ticks would divide by zero below; its position is the bar's left end.
  if (ticks == 0) return SeekBarLeft;
  // The product is taken in 64 bits because width times a large tick overflows 32. The min keeps a
  // tick past the end on the bar. Tick 150 of 600 gives 20 + 600 * 150 / 600 = 170.
  return SeekBarLeft + static_cast<int>(static_cast<uint64_t>(width) * std::min(tick, ticks) / ticks);
}

void DrawSeekBar(SDL_Surface* screen, const ReplayViewer& viewer) {
  const int h = SeekBarBottom - SeekBarTop;
  const int at = BarX(viewer.Tick(), viewer.Ticks());
  Fill(screen, SeekBarLeft - 2, SeekBarTop - 2, SeekBarRight - SeekBarLeft + 4, h + 4, 16, 16, 32);
  Fill(screen, SeekBarLeft, SeekBarTop, SeekBarRight - SeekBarLeft, h, 70, 70, 90);
  Fill(screen, SeekBarLeft, SeekBarTop, at - SeekBarLeft, h, 90, 160, 255);
  // A point's end a thin white stroke; a match's end a taller gold one.
  for (const ReplayMark& mark : viewer.Marks()) {
    const int x = BarX(mark.tick, viewer.Ticks());
    if (mark.kind == ReplayMark::Kind::Match) {
      Fill(screen, x - 1, SeekBarTop - 5, 3, h + 10, 255, 200, 40);
    } else {
      Fill(screen, x, SeekBarTop - 2, 1, h + 4, 240, 240, 240);
    }
  }
  // Drawn after the marks so that none of them hides the current position.
  Fill(screen, at - 2, SeekBarTop - 6, 5, h + 12, 255, 255, 255);
}

// Each side's left, right and jump under its score: lit while held in the tick shown.
void DrawHeldButtons(SDL_Surface* screen, const CourtStatus& status, const ReplayViewer& viewer) {
  const char* const glyphs[3] = {"<", ">", "^"};
  const uint8_t bits[3] = {ButtonLeft, ButtonRight, ButtonJump};
  constexpr int Box = 20, Gap = 4, Top = 72;
  for (int side = 1; side <= 2; ++side) {
    const uint8_t held = viewer.Held(side);
    // Side 2's row ends at 620, level with the bar: its first box starts at 620 - 60 - 8 = 552.
    const int x0 = side == 1 ? 20 : 620 - 3 * Box - 2 * Gap;
    for (int k = 0; k < 3; ++k) {
      const int x = x0 + k * (Box + Gap);
      const bool on = (held & bits[k]) != 0;
      Fill(screen, x, Top, Box, Box, 16, 16, 32);
      if (on) Fill(screen, x + 1, Top + 1, Box - 2, Box - 2, 230, 60, 60);
      status.DrawText(screen, x + (Box - CourtStatus::GlyphWidth) / 2, Top + (Box - CourtStatus::GlyphHeight) / 2,
                      glyphs[k]);
    }
  }
}

}  // namespace

std::string ViewerStatusText(const ReplayViewer& viewer) {
  // Speed() indexes SpeedNames directly, so it must stay below ViewerSpeedCount and the names must
  // keep the viewer's order of speeds.
  std::string text = ViewerClockText(viewer.Tick()) + " / " + ViewerClockText(viewer.Ticks()) + "  " +
                     SpeedNames[viewer.Speed()];
  if (viewer.Paused()) text += "  paused";
  return text;
}

void DrawViewer(GameContext& ctx, const CourtStatus& status, const ReplayViewer& viewer) {
  ctx.match = viewer.State();
  DrawCourt(ctx);
  DrawSeekBar(ctx.screen, viewer);
  if (viewer.ShowButtons()) DrawHeldButtons(ctx.screen, status, viewer);
  status.Draw(ctx.screen, ViewerStatusText(viewer));
}

bool SeekBarTick(int x, int y, uint32_t ticks, uint32_t& tick) {
  if (y < SeekBarTop - HitSlack || y >= SeekBarBottom + HitSlack) return false;
  if (x < SeekBarLeft - HitSlack || x >= SeekBarRight + HitSlack) return false;
  const int width = SeekBarRight - SeekBarLeft;
  // A press in the slack beyond either end counts as the end itself.
  const int into = std::clamp(x - SeekBarLeft, 0, width);
  // Adding half the width rounds to the nearest tick: 100 pixels into 1000 ticks gives (100000 +
  // 300) / 600 = 167, not 166.
  tick = static_cast<uint32_t>((static_cast<uint64_t>(ticks) * static_cast<uint64_t>(into) + width / 2) /
                               static_cast<uint64_t>(width));
  return true;
}
