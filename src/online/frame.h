// One frame of online play: the game's court, the status line on it, then the flip.
#pragma once
#include <string>

struct GameContext;
class CourtStatus;

void DrawOnlineFrame(const GameContext& ctx, const CourtStatus& status, const std::string& text);

// The game's window for two players and the status line's font, as online play and the replay
// viewer open them; false (with the reason on standard error) when the game could not start.
bool StartOnlineWindow(GameContext& ctx, CourtStatus& status);
