// One frame of online play: the game's court, the status line on it, then the flip.
#pragma once
#include <string>

struct GameContext;
class CourtStatus;

void DrawOnlineFrame(const GameContext& ctx, const CourtStatus& status, const std::string& text);
