// Matches and modes: NewMatch, the mode switch and one 10 ms tick.
#include "app/match.h"

#include "app/context.h"
#include "app/controls.h"
#include "app/scoreboard.h"
#include "court/ball.h"
#include "court/player.h"
#include "present/sound.h"

GameMode currentMode = GameMode::VsCpu;
int switchRequested = 0;
SDL_Surface* backgroundA = nullptr;
SDL_Surface* backgroundB = nullptr;

namespace {

// A creation writes its slot only on success; the object it replaces goes at once.
template <typename T, typename Create, typename Free>
bool Replace(T*& slot, Create create, Free release) {
  T* previous = slot;
  if (create(&slot) != 0) return false;
  if (previous) release(previous);
  return true;
}

}  // namespace

SDL_Surface* BackgroundFor(GameMode mode) { return mode == GameMode::VsCpu ? backgroundA : backgroundB; }

int NewMatch(GameContext& ctx) {
  if (!Replace(ctx.ball, CreateBall, FreeBall)) return 1;
  if (!Replace(
          ctx.player1, [](Player** s) { return CreatePlayer(s, 1); }, FreePlayer))
    return 1;
  if (!Replace(
          ctx.player2, [](Player** s) { return CreatePlayer(s, 2); }, FreePlayer))
    return 1;
  if (!Replace(ctx.scoreboard, CreateScoreboard, FreeScoreboard)) return 1;
  return 0;
}

void RequestModeSwitch() { switchRequested = 1; }

void RunTick(GameContext& ctx) {
  InputFrame input;
  ReadControls(ctx, input);
  UpdatePlayer(ctx.player1, input);
  UpdatePlayer(ctx.player2, input);
  UpdateBall(ctx.ball, ctx.player1, ctx.player2, ctx.scoreboard);
  if (switchRequested == 1) {
    currentMode = currentMode == GameMode::VsCpu ? GameMode::TwoPlayer : GameMode::VsCpu;
    ctx.background = BackgroundFor(currentMode);
    switchRequested = 0;
    // The second hearing of the switch (the first came with the button's
    // release): restarted from its beginning as the new match starts.
    PlaySound(SoundId::ModeSwitch);
    NewMatch(ctx);
  }
}

bool MatchIsOver(const GameContext& ctx) {
  return ctx.scoreboard->points1 >= WinningScore || ctx.scoreboard->points2 >= WinningScore;
}

void EndMatchIfOver(GameContext& ctx) {
  if (!MatchIsOver(ctx)) return;
  PlaySound(SoundId::MatchOver);
  NewMatch(ctx);
}
