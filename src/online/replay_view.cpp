// parvona-online --replay: the replay read, fetched and checked before the window opens, then
// the viewer's loop on the game's court.
#include "online/replay_view.h"

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "app/buttons.h"
#include "app/context.h"
#include "app/events.h"
#include "app/match.h"
#include "app/pad.h"
#include "app/startup.h"
#include "client/ws_client.h"
#include "online/court_status.h"
#include "online/frame.h"
#include "online/replay_fetch.h"
#include "online/replay_source.h"
#include "present/draw.h"
#include "present/sound.h"
#include "present/video_mode.h"
#include "replay/replay_file.h"
#include "replay/replay_viewer.h"
#include "viewer/viewer_frame.h"
#include "viewer/viewer_keys.h"

namespace {

constexpr int64_t PassUs = 10000;

struct File {
  FILE* f = nullptr;
  ~File() {
    if (f) std::fclose(f);
  }
};

// The keys, the seek bar, quitting and the volume. False when the player quits.
bool HandleViewerEvents(ReplayViewer& viewer, bool& dragging) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    ViewerCommand command;
    uint32_t tick = 0;
    switch (event.type) {
      case SDL_KEYDOWN:
        if (ViewerCommandForKey(event.key.keysym.sym, event.key.keysym.mod, command)) {
          viewer.Command(command);
          continue;
        }
        break;
      case SDL_MOUSEBUTTONDOWN: {
        // A scaled or full screen window shows the court larger: back to its own pixels.
        int x = event.button.x, y = event.button.y;
        if (event.button.button == SDL_BUTTON_LEFT && ScreenToCourt(x, y) &&
            SeekBarTick(x, y, viewer.Ticks(), tick)) {
          viewer.Seek(tick);
          dragging = true;
        }
        continue;
      }
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) dragging = false;
        continue;
      case SDL_MOUSEMOTION:
        // A drag follows the pointer along the bar, however far above or below it strays.
        if (dragging && (event.motion.state & SDL_BUTTON(SDL_BUTTON_LEFT)) != 0) {
          int x = event.motion.x, y = event.motion.y;
          ScreenToCourt(x, y);
          x = std::clamp(x, SeekBarLeft, SeekBarRight);
          if (SeekBarTick(x, SeekBarTop, viewer.Ticks(), tick)) viewer.Seek(tick);
        }
        continue;
      default:
        break;
    }
    GameInput inputs[2];
    const int count = InputsForEvent(event, inputs);
    for (int i = 0; i < count; ++i) {
      const GameInput& in = inputs[i];
      if (in.kind == GameInputKind::Quit) return false;
      if (in.kind == GameInputKind::ButtonDown && in.button == Button::Quit) return false;
      if (in.kind == GameInputKind::ButtonUp && in.button == Button::VolumeUp) VolumeUp();
      if (in.kind == GameInputKind::ButtonUp && in.button == Button::VolumeDown) VolumeDown();
    }
  }
  return true;
}

const char* const ReplayUsage = "usage: parvona-online --replay FILE|URL\n";

}  // namespace

void PrintViewerKeys(std::FILE* to) {
  std::fputs("The replay viewer's keys (--replay):\n", to);
  std::fputs(ViewerKeysHelp, to);
}

bool ReadReplayFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  bytes.clear();
  File file;
  file.f = std::fopen(path.c_str(), "rb");
  struct stat info {};
  if (!file.f || fstat(fileno(file.f), &info) != 0) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = "cannot read " + path + ": not a file";
    return false;
  }
  if (static_cast<uint64_t>(info.st_size) > MaxReplayBytes) {
    error = path + ": " + ReplayErrorText(ReplayError::TooLarge);
    return false;
  }
  // One byte more than the most it may hold: a file that grew meanwhile is still refused.
  bytes.resize(static_cast<size_t>(info.st_size) + 1);
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), file.f);
  if (std::ferror(file.f)) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  if (got > MaxReplayBytes) {
    error = path + ": " + ReplayErrorText(ReplayError::TooLarge);
    return false;
  }
  bytes.resize(got);
  return true;
}

int RunReplayViewer(GameContext& ctx, const CourtStatus& status, ReplayViewer& viewer) {
  // Held arrows and frame keys go on seeking and stepping, as in video players.
  SDL_EnableKeyRepeat(SDL_DEFAULT_REPEAT_DELAY, SDL_DEFAULT_REPEAT_INTERVAL);
  bool dragging = false;
  int64_t lastUs = SteadyMicros();
  int64_t nextUs = lastUs;
  while (HandleViewerEvents(viewer, dragging)) {
    const int64_t nowUs = SteadyMicros();
    const int stepped = viewer.Play(nowUs - lastUs, [&](const TickEvents& events, bool matchEnded) {
      if (viewer.Audible()) HearTwoPlayerTick(ctx, events, matchEnded);
    });
    lastUs = nowUs;
    // The ball spins once a drawn frame in the game; here only when the match moved, so that
    // a paused or slow picture stands still.
    const float spin = spinPhase;
    DrawViewer(ctx, status, viewer);
    if (stepped == 0) spinPhase = spin;
    PresentFrame(ctx.screen);
    nextUs += PassUs;
    const int64_t waitUs = nextUs - SteadyMicros();
    if (waitUs > 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(waitUs));
    } else if (waitUs < -100000) {
      nextUs = SteadyMicros();  // after a stall, the passes go on from now rather than catch up
    }
  }
  return 0;
}

int ReplayViewerMain(int argc, char** argv, void (*findData)()) {
  if (argc < 3) {
    std::fprintf(stderr, "parvona-online: --replay wants a replay file or link\n%s", ReplayUsage);
    return 2;
  }
  const std::string arg = argv[2];
  bool hashOnly = false;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--hash") == 0) {
      hashOnly = true;
    } else {
      std::fprintf(stderr, "parvona-online: unexpected argument: %s\n%s", argv[i], ReplayUsage);
      return 2;
    }
  }
  ReplaySource source;
  std::string error;
  if (!ParseReplaySource(arg, source, error)) {
    std::fprintf(stderr, "parvona-online: %s\n", error.c_str());
    return 2;
  }
  std::vector<uint8_t> bytes;
  if (source.remote) {
    if (FetchReplay(source, bytes, error) != FetchResult::Fetched) {
      std::fprintf(stderr, "parvona-online: %s\n", error.c_str());
      return 1;
    }
  } else if (!ReadReplayFile(source.file, bytes, error)) {
    std::fprintf(stderr, "parvona-online: %s\n", error.c_str());
    return 1;
  }
  ReplayFile file;
  if (const ReplayError read = ReadReplay(bytes.data(), bytes.size(), file); read != ReplayError::None) {
    std::fprintf(stderr, "parvona-online: %s: %s\n", arg.c_str(), ReplayErrorText(read).c_str());
    return 1;
  }
  bytes = {};
  // Opening steps the whole replay: a file of another game is known before the window opens.
  static ReplayViewer viewer;
  switch (viewer.Open(std::move(file))) {
    case ReplayOpenError::None:
      break;
    case ReplayOpenError::OtherEncoding:
      std::fprintf(stderr,
                   "parvona-online: %s: this replay was played by another version of the game, which kept its "
                   "match otherwise: this one cannot show it\n",
                   arg.c_str());
      return 1;
    case ReplayOpenError::OtherGame:
      std::fprintf(stderr,
                   "parvona-online: %s: this replay was played by another version of the game: it does not reach "
                   "its final hash\n",
                   arg.c_str());
      return 1;
  }
  if (hashOnly) {
    std::printf("ticks %u hash %016llx\n", viewer.Ticks(), static_cast<unsigned long long>(viewer.File().finalHash));
    return 0;
  }

  findData();
  static GameContext ctx;
  CourtStatus status;
  if (!StartOnlineWindow(ctx, status)) return 1;
  const int code = RunReplayViewer(ctx, status, viewer);
  ShutdownGame(ctx);
  SDL_Quit();
  return code;
}
