// The replay viewer in the game's page: the desktop viewer's core, picture and keys, driven by
// the page's animation frames, with the page's exports for opening, commands and tests.
#include "replay_view.h"

#include <emscripten.h>

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "app/buttons.h"
#include "app/context.h"
#include "app/events.h"
#include "app/match.h"
#include "app/pacer.h"
#include "court/state_codec.h"
#include "online/court_status.h"
#include "present/draw.h"
#include "replay/replay_file.h"
#include "replay/replay_viewer.h"
#include "viewer/viewer_frame.h"
#include "viewer/viewer_keys.h"

EM_JS(void, TellPageReplayFrame, (), {
  Module['framesDrawn'] = (Module['framesDrawn'] || 0) + 1;
  if (Module['onReplayFrame']) Module['onReplayFrame']();
});
EM_JS(void, TellPageReplayClosed, (), {
  if (Module['onReplayClosed']) Module['onReplayClosed']();
});

namespace {

// What parvona_replay_open answers besides 0 and the reader's own errors (1..7, ReplayError).
constexpr int OtherEncodingError = 8, OtherGameError = 9, NotRunningError = 10;

GameContext* game = nullptr;
std::unique_ptr<ReplayViewer> viewer;
CourtStatus status;
bool statusLoaded = false;
// The game's match and court while a replay borrows them.
MatchState gameMatch{};
SDL_Surface* gameBackground = nullptr;
uint32_t lastMs = 0;
bool changed = false;   // a picture is owed: a seek, a command, a fresh replay
bool dragging = false;  // a press that began on the seek bar, still held
std::string text;       // what the last text export returned

bool Press(int x, int y) {
  uint32_t tick = 0;
  if (!viewer || !SeekBarTick(x, y, viewer->Ticks(), tick)) return false;
  viewer->Seek(tick);
  changed = true;
  return true;
}

void Close() {
  if (!viewer) return;
  viewer.reset();
  dragging = false;
  if (game) {
    game->match = gameMatch;
    game->background = gameBackground;
    // The game's clock has run on meanwhile: it starts again from now, not with minutes to catch up.
    framePacer.gameTime = static_cast<int32_t>(SDL_GetTicks());
  }
  TellPageReplayClosed();
}

// SDL's events: the viewer's keys, Escape, the volume keys, and presses on the seek bar (a
// touch reaches SDL as a press too).
bool HandleEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_KEYDOWN: {
        ViewerCommand command;
        // Emscripten keeps the modifiers in a Uint16, SDL 1.2 in an SDLMod.
        const SDLMod mod = static_cast<SDLMod>(event.key.keysym.mod);
        if (ViewerCommandForKey(event.key.keysym.sym, mod, command)) {
          viewer->Command(command);
          changed = true;
        }
        break;
      }
      case SDL_KEYUP: {
        // Escape leaves on its release: a held Escape's repeats then never reach the game or
        // the page's question before quitting.
        if (event.key.keysym.sym == SDLK_ESCAPE) {
          Close();
          return false;
        }
        // The volume keys step on release, as in the game.
        GameInput inputs[2];
        const int count = InputsForEvent(event, inputs);
        for (int i = 0; i < count; ++i) {
          if (inputs[i].button == Button::VolumeUp || inputs[i].button == Button::VolumeDown) HandleInput(inputs[i]);
        }
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) dragging = Press(event.button.x, event.button.y);
        break;
      case SDL_MOUSEMOTION:
        if (dragging && (event.motion.state & SDL_BUTTON(SDL_BUTTON_LEFT))) Press(event.motion.x, event.motion.y);
        break;
      case SDL_MOUSEBUTTONUP:
        dragging = false;
        break;
      default:
        break;
    }
  }
  // The page's own volume buttons come queued; the page offers nothing else while a replay shows.
  PollEvents();
  return true;
}

}  // namespace

void AttachReplayView(GameContext* ctx) {
  if (!ctx) Close();
  game = ctx;
}

bool ReplayShowing() { return viewer != nullptr; }

void ReplayPass() {
  if (!viewer || !game) return;
  if (!HandleEvents()) return;
  const uint32_t now = SDL_GetTicks();
  const int64_t elapsedUs = static_cast<int64_t>(now - lastMs) * 1000;
  lastMs = now;
  const bool audible = viewer->Audible();
  const int stepped = viewer->Play(elapsedUs, [&](const TickEvents& events, bool matchEnded) {
    if (audible) HearTwoPlayerTick(*game, events, matchEnded);
  });
  // A still picture is drawn once: drawing again would only turn the ball.
  if (stepped == 0 && !changed) return;
  changed = false;
  DrawViewer(*game, status, *viewer);
  PresentFrame(game->screen);
  TellPageReplayFrame();
}

extern "C" {

// Opens a replay file's bytes in place of the game (or of the replay shown): 0 when it shows, or
// an error number that parvona_replay_error_text puts in words. The bytes are the page's to free.
EMSCRIPTEN_KEEPALIVE int parvona_replay_open(const uint8_t* data, int size) {
  if (!game) return NotRunningError;
  ReplayFile file;
  const ReplayError read = size < 0 || static_cast<size_t>(size) > MaxReplayBytes
                               ? ReplayError::TooLarge
                               : ReadReplay(data, static_cast<size_t>(size), file);
  if (read != ReplayError::None) return static_cast<int>(read);
  auto fresh = std::make_unique<ReplayViewer>();
  switch (fresh->Open(std::move(file))) {
    case ReplayOpenError::None: break;
    case ReplayOpenError::OtherEncoding: return OtherEncodingError;
    case ReplayOpenError::OtherGame: return OtherGameError;
  }
  if (!viewer) {
    gameMatch = game->match;
    gameBackground = game->background;
  }
  if (!statusLoaded) statusLoaded = status.Load();
  game->background = BackgroundFor(GameMode::TwoPlayer);
  viewer = std::move(fresh);
  lastMs = SDL_GetTicks();
  changed = true;
  dragging = false;
  return 0;
}

// The reading alone, without stepping or showing anything: the benchmark's floor for opening.
EMSCRIPTEN_KEEPALIVE int parvona_replay_read(const uint8_t* data, int size) {
  ReplayFile file;
  if (size < 0 || static_cast<size_t>(size) > MaxReplayBytes) return static_cast<int>(ReplayError::TooLarge);
  return static_cast<int>(ReadReplay(data, static_cast<size_t>(size), file));
}

EMSCRIPTEN_KEEPALIVE const char* parvona_replay_error_text(int error) {
  if (error == OtherEncodingError || error == OtherGameError) {
    text = "this replay was played by another version of the game";
  } else if (error == NotRunningError) {
    text = "the game is not running";
  } else if (error > 0 && error <= static_cast<int>(ReplayError::TrailingBytes)) {
    text = ReplayErrorText(static_cast<ReplayError>(error));
  } else {
    text.clear();
  }
  return text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* parvona_replay_keys_help() { return ViewerKeysHelp; }

// The page's buttons: a ViewerCommand by its number. 0 when a replay took it.
EMSCRIPTEN_KEEPALIVE int parvona_replay_command(int command) {
  if (!viewer || command < 0 || command > static_cast<int>(ViewerCommand::ToggleButtons)) return 1;
  viewer->Command(static_cast<ViewerCommand>(command));
  changed = true;
  return 0;
}

EMSCRIPTEN_KEEPALIVE int parvona_replay_seek(int tick) {
  if (!viewer || tick < 0) return 1;
  viewer->Seek(static_cast<uint32_t>(tick));
  changed = true;
  return 0;
}

// A press at (x, y) on the 640x480 court: 1 when it was on the seek bar (and went there).
EMSCRIPTEN_KEEPALIVE int parvona_replay_press(int x, int y) { return Press(x, y) ? 1 : 0; }

// Back to the game, as Escape.
EMSCRIPTEN_KEEPALIVE void parvona_replay_close() { Close(); }

// What the page and its tests read of the replay: 0 whether one shows, 1 the tick shown, 2 its
// ticks, 3 paused, 4 the speed (an index of ViewerSpeedQuarters), 5 the held buttons shown,
// 6 and 7 player 1's x and y, 8 and 9 player 2's, 10 and 11 the ball's centre (whole pixels),
// 12 and 13 the score, 14 the marks, 15 whether its sounds are heard. -1 with no replay.
EMSCRIPTEN_KEEPALIVE int parvona_replay_probe(int what) {
  if (what == 0) return viewer ? 1 : 0;
  if (!viewer) return -1;
  const MatchState& m = viewer->State();
  switch (what) {
    case 1: return static_cast<int>(viewer->Tick());
    case 2: return static_cast<int>(viewer->Ticks());
    case 3: return viewer->Paused() ? 1 : 0;
    case 4: return viewer->Speed();
    case 5: return viewer->ShowButtons() ? 1 : 0;
    case 6: return static_cast<int>(m.player1.x);
    case 7: return static_cast<int>(m.player1.y);
    case 8: return static_cast<int>(m.player2.x);
    case 9: return static_cast<int>(m.player2.y);
    case 10: return static_cast<int>(m.ball.x);
    case 11: return static_cast<int>(m.ball.y);
    case 12: return static_cast<int>(m.scoreboard.points1);
    case 13: return static_cast<int>(m.scoreboard.points2);
    case 14: return static_cast<int>(viewer->Marks().size());
    case 15: return viewer->Audible() ? 1 : 0;
    default: return -1;
  }
}

// Mark `index`: 0 its tick, 1 its kind (1 a point, 2 a match), 2 and 3 the score then.
EMSCRIPTEN_KEEPALIVE int parvona_replay_mark(int index, int what) {
  if (!viewer || index < 0 || static_cast<size_t>(index) >= viewer->Marks().size()) return -1;
  const ReplayMark& mark = viewer->Marks()[static_cast<size_t>(index)];
  switch (what) {
    case 0: return static_cast<int>(mark.tick);
    case 1: return static_cast<int>(mark.kind);
    case 2: return mark.points1;
    case 3: return mark.points2;
    default: return -1;
  }
}

// The shown match's hash as parvona-trace --hash prints it (16 hex digits).
EMSCRIPTEN_KEEPALIVE const char* parvona_replay_hash() {
  if (!viewer) return "";
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(HashState(viewer->State())));
  text = hex;
  return text.c_str();
}

}  // extern "C"
