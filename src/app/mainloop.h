// One pass of the main loop: events, the due ticks, one picture, the match-over check.
#pragma once

struct GameContext;

// 1 = go on, 0 = the player quit.
int RunPass(GameContext& ctx);
