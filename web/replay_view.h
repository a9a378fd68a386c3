// The replay viewer in the game's page: a replay the page fetched or was handed takes the court
// until Escape (or the page's button) gives it back to the game, which then goes on where it was.
#pragma once

struct GameContext;

// The game whose court a replay borrows; null once the game has ended (nothing opens then).
void AttachReplayView(GameContext* ctx);
// True while a replay holds the court: the main loop runs ReplayPass instead of the game's pass.
bool ReplayShowing();
// One animation frame: the viewer's keys and presses, the ticks the time since the last frame
// holds (heard only at the game's own speed), and a picture when anything changed.
void ReplayPass();
