// One frame of online play: the game's court, the status line on it, then the flip.
#include "online/frame.h"

#include <SDL.h>

#include <cstdio>

#include "app/context.h"
#include "app/frame.h"
#include "app/pad.h"
#include "app/startup.h"
#include "online/court_status.h"
#include "present/draw.h"

// Builds each picture in a fixed order, court, status line, flip, so that the text lies over the
// court and appears with it. StartOnlineWindow comes first: it starts the game and loads the font.
void DrawOnlineFrame(const GameContext& ctx, const CourtStatus& status, const std::string& text) {
  DrawCourt(ctx);
  status.Draw(ctx.screen, text);
  PresentFrame(ctx.screen);
}

bool StartOnlineWindow(GameContext& ctx, CourtStatus& status) {
  StartOptions start;
  start.mode = GameMode::TwoPlayer;
  if (StartUp(ctx, start) != 0) {
    std::fprintf(stderr, "parvona-online: the game could not start (no display, or its data/ is missing): %s\n",
                 SDL_GetError());
    return false;
  }
  StartPads();
  // A missing font does not stop play: Draw returns early without one.
  if (!status.Load()) std::fprintf(stderr, "parvona-online: %s is missing: no status line\n", CourtStatusFontPath);
  return true;
}
