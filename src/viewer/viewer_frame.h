// The replay viewer's picture: the court of the tick shown, a seek bar at its foot with the
// points marked, the time and speed on the status line, and (K) each side's held buttons.
#pragma once
#include <cstdint>
#include <string>

struct GameContext;
class CourtStatus;
class ReplayViewer;

// The seek bar's place on the 640x480 court; a press a little above or below it still counts.
constexpr int SeekBarLeft = 20, SeekBarRight = 620, SeekBarTop = 444, SeekBarBottom = 450;

// Draws the viewer's tick on ctx.screen (ctx.match becomes the viewer's match); not flipped.
void DrawViewer(GameContext& ctx, const CourtStatus& status, const ReplayViewer& viewer);
// "1:23 / 10:00  1/2x" and "paused" while paused.
std::string ViewerStatusText(const ReplayViewer& viewer);
// The tick a press at (x, y) on the court asks for; false when it is not on the seek bar.
bool SeekBarTick(int x, int y, uint32_t ticks, uint32_t& tick);
