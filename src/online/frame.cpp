// One frame of online play: the game's court, the status line on it, then the flip.
#include "online/frame.h"

#include "app/context.h"
#include "app/frame.h"
#include "online/court_status.h"
#include "present/draw.h"

void DrawOnlineFrame(const GameContext& ctx, const CourtStatus& status, const std::string& text) {
  DrawCourt(ctx);
  status.Draw(ctx.screen, text);
  PresentFrame(ctx.screen);
}
