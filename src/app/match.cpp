// Matches and modes in the game: NewMatch, the mode switch request and one 10 ms tick.
#include "app/match.h"

#include "app/context.h"
#include "app/controls.h"
#include "court/geometry.h"
#include "present/sound.h"

int switchRequested = 0;
SDL_Surface* backgroundA = nullptr;
SDL_Surface* backgroundB = nullptr;

SDL_Surface* BackgroundFor(GameMode mode) { return mode == GameMode::VsCpu ? backgroundA : backgroundB; }

int NewMatch(GameContext& ctx) {
  MatchSprites fresh;
  const int made = LoadMatchSprites(fresh);
  NewMatchState(ctx.match, made);
  ReplaceMatchSprites(ctx.sprites, fresh, made);
  return made == 4 ? 0 : 1;
}

void RequestModeSwitch() { switchRequested = 1; }

void ApplyTickEvents(GameContext& ctx, const TickEvents& events, const MatchSprites& fresh, int made) {
  for (const TickEvent& event : events) {
    switch (event.kind) {
      case TickEventKind::Point:
        // The point that ends the match is announced by the main loop instead.
        if (event.leading < WinningScore) PlayCue(Cue::Point);
        break;
      case TickEventKind::Header:
        PlayCue(Cue::Header);
        break;
      case TickEventKind::Fault:
        PlayCue(Cue::Fault);
        break;
      case TickEventKind::ModeSwitch:
        ctx.background = BackgroundFor(ctx.match.mode);
        // The second hearing of the switch (the first came with the button's
        // release): restarted from its beginning as the new match starts.
        PlayCue(Cue::ModeSwitched);
        ReplaceMatchSprites(ctx.sprites, fresh, made);
        break;
    }
  }
}

void HearTwoPlayerTick(GameContext& ctx, const TickEvents& events, bool matchEnded) {
  // Two-player play never switches modes, so the tick's pictures never change.
  const MatchSprites none{};
  ApplyTickEvents(ctx, events, none, 0);
  if (matchEnded) PlaySound(SoundId::MatchOver);
}

void RunTick(GameContext& ctx) {
  TickInput input;
  GatherTickInput(ctx, input);
  input.switchRequested = static_cast<uint8_t>(switchRequested);
  switchRequested = 0;
  // A tick that carries out a switch starts a new match at its end: its pictures are
  // loaded first, so the step itself never reads a file.
  MatchSprites fresh;
  int made = 0;
  if (input.switchRequested || ctx.match.switchRequested) made = LoadMatchSprites(fresh);
  input.objectsMade = static_cast<uint8_t>(made);
  TickEvents events;
  Step(ctx.match, input, events);
  ApplyTickEvents(ctx, events, fresh, made);
}

void EndMatchIfOver(GameContext& ctx) {
  if (!MatchIsOver(ctx.match)) return;
  PlayCue(Cue::MatchOver);
  NewMatch(ctx);
}
