// Matches and modes: NewMatch, the mode switch and one 10 ms tick.
#pragma once
#include <SDL.h>

#include <cstdint>

struct GameContext;

enum class GameMode : int32_t { VsCpu = 0, TwoPlayer = 1 };

extern GameMode currentMode;
extern int switchRequested;
extern SDL_Surface* backgroundA;
extern SDL_Surface* backgroundB;

// The background of a mode: A for VsCpu, B for TwoPlayer (B may be missing).
SDL_Surface* BackgroundFor(GameMode mode);
// 0 when all four objects of the new match were made, 1 when one failed.
int NewMatch(GameContext& ctx);
void RequestModeSwitch();
void RunTick(GameContext& ctx);
// The end of a main-loop pass: a finished match gives way to a new one.
// A score can pass 15 within one long pass, so "at least" rather than "equals".
bool MatchIsOver(const GameContext& ctx);
void EndMatchIfOver(GameContext& ctx);
