// Matches and modes in the game: NewMatch, the mode switch request and one 10 ms tick.
#pragma once
#include <SDL.h>

#include "court/match_state.h"
#include "court/step.h"

struct GameContext;
struct MatchSprites;

// The event poll's mode-switch request, taken by the next tick.
extern int switchRequested;
extern SDL_Surface* backgroundA;
extern SDL_Surface* backgroundB;

// The background of a mode: A for VsCpu, B for TwoPlayer (B may be missing).
SDL_Surface* BackgroundFor(GameMode mode);
// Loads the new match's pictures, then starts afresh each object whose picture
// loaded, stopping at the first that did not; the others stay as they were.
// 0 when all four objects of the new match were made, 1 when one failed.
int NewMatch(GameContext& ctx);
void RequestModeSwitch();
// One tick: its input gathered, Step, then the sounds and pictures of its events.
void RunTick(GameContext& ctx);
// What a stepped tick's events do in the game, in their order: the sounds, and for a
// mode switch the new mode's court and the new match's pictures (`made` of `fresh`).
void ApplyTickEvents(GameContext& ctx, const TickEvents& events, const MatchSprites& fresh, int made);
// A two-player tick heard as it is played online and in replays: no mode switch, and the end
// of a match announced when the tick ended one.
void HearTwoPlayerTick(GameContext& ctx, const TickEvents& events, bool matchEnded);
// The end of a main-loop pass: a finished match gives way to a new one.
void EndMatchIfOver(GameContext& ctx);
