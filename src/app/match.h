// Matches and modes: NewMatch, the mode switch and one 10 ms tick.
#pragma once
#include <SDL.h>
#include <cstdint>

struct GameContext;

enum GameMode : int32_t { VsCpu = 0, TwoPlayer = 1 };

extern GameMode currentMode;
extern int switchRequested;
extern SDL_Surface* backgroundA;
extern SDL_Surface* backgroundB;

int NewMatch(GameContext& ctx);
void RequestModeSwitch();
void RunTick(GameContext& ctx);
// The end of a main-loop pass: a finished match gives way to a new one.
// A score can pass 15 within one long pass, so "at least" rather than "equals".
bool MatchIsOver(const GameContext& ctx);
void EndMatchIfOver(GameContext& ctx);
