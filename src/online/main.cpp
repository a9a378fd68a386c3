// parvona-online: the game against another player over a parvona-server, by room code or link.
#include <SDL.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

#include "app/buttons.h"
#include "app/context.h"
#include "app/events.h"
#include "app/pad.h"
#include "app/startup.h"
#include "client/ws_client.h"
#include "net/client_core.h"
#include "online/address.h"
#include "online/court_status.h"
#include "online/frame.h"
#include "online/game_sim.h"
#include "online/local_buttons.h"
#include "online/replay_save.h"
#include "online/replay_view.h"
#include "online/status.h"
#include "present/sound.h"
#include "replay/replay_copy.h"
#include "version.h"

namespace {

const char* const Usage =
    "usage: parvona-online --host [SERVER]\n"
    "       parvona-online --join CODE [SERVER]\n"
    "       parvona-online --join http://HOST:PORT/#CODE\n"
    "       parvona-online --quick [SERVER]\n"
    "       parvona-online --watch CODE [SERVER]\n"
    "       parvona-online --watch http://HOST:PORT/#watch=CODE\n"
    "       parvona-online --replay FILE|URL\n"
    "  --host creates a room and prints its code and the links to send; the host plays on the left.\n"
    "  --join joins a room by its code or link; the guest plays on the right.\n"
    "  --quick plays the next player who asks the server for a quick match (the first to ask hosts).\n"
    "  --watch watches a room's match; the keys change only the volume, Esc stops watching.\n"
    "  --replay watches a room again: a replay file, or the server's link to the replay it keeps\n"
    "  (http://HOST:PORT/#replay=NAME or http://HOST:PORT/replays/NAME); --help lists its keys.\n"
    "  For tests, --replay FILE|URL --hash prints the replay's ticks and final hash and exits.\n"
    "  A dropped connection comes back by itself while the server keeps the seat.\n"
    "  SERVER: HOST, HOST:PORT, or a ws://, wss://, http:// or https:// address; without one, the\n"
    "  link's server or 127.0.0.1 on port 7373.\n"
    "  A/D or the arrows move, W or Up jumps, - and + set the volume, Esc leaves the room;\n"
    "  after a room, H hosts again and Q looks for a quick match.\n"
    "  A player keeps a replay of each room in $XDG_DATA_HOME/parvona/replays (or\n"
    "  ~/.local/share/parvona/replays), written when the room ends or the player leaves; a\n"
    "  spectator keeps one only of a room it watched from the start. With a server that keeps\n"
    "  replays and serves the site, the server's own replay's link is printed too.\n"
    "  For tests: --hashes FILE writes every confirmed tick's hash; --beat-us N runs the clock\n"
    "  with N microseconds to a tick (1000 to 10000; both players of a room must use the same);\n"
    "  --test-buttons SEED plays without keys: buttons held for a few ticks each, from the seed.\n";

struct Options {
  ClientRole role = ClientRole::Guest;
  std::string code, url;
  std::string hashes;  // tests: every confirmed tick's hash goes to this file
  int64_t beatUs = 10000;  // tests: a faster clock plays a whole match in seconds
  uint32_t testButtons = 0;  // tests: nonzero, the seed of buttons that play without a display
};

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  int i = 1;
  std::string server;
  bool serverFromLink = false;
  if (i < argc && (std::strcmp(argv[i], "--host") == 0 || std::strcmp(argv[i], "--quick") == 0)) {
    o.role = std::strcmp(argv[i], "--host") == 0 ? ClientRole::Host : ClientRole::Quick;
    ++i;
  } else if (i + 1 < argc && (std::strcmp(argv[i], "--join") == 0 || std::strcmp(argv[i], "--watch") == 0)) {
    o.role = std::strcmp(argv[i], "--join") == 0 ? ClientRole::Guest : ClientRole::Spectator;
    std::string linkUrl;
    if (!ParseJoin(argv[i + 1], o.code, linkUrl, error, o.role == ClientRole::Spectator)) return false;
    if (!linkUrl.empty()) {
      o.url = linkUrl;
      serverFromLink = true;
    }
    i += 2;
  } else {
    return false;
  }
  if (i < argc && std::strncmp(argv[i], "--", 2) != 0) server = argv[i++];
  while (i + 1 < argc) {
    if (std::strcmp(argv[i], "--hashes") == 0) {
      o.hashes = argv[i + 1];
    } else if (std::strcmp(argv[i], "--beat-us") == 0) {
      char* end = nullptr;
      const long n = std::strtol(argv[i + 1], &end, 10);
      if (*argv[i + 1] == '\0' || *end != '\0' || n < 1000 || n > 10000) {
        error = std::string("--beat-us wants a whole number from 1000 to 10000, not '") + argv[i + 1] + "'";
        return false;
      }
      o.beatUs = n;
    } else if (std::strcmp(argv[i], "--test-buttons") == 0) {
      char* end = nullptr;
      const long n = std::strtol(argv[i + 1], &end, 10);
      if (*argv[i + 1] == '\0' || *end != '\0' || n < 1 || n > 1000000) {
        error = std::string("--test-buttons wants a whole number from 1 to 1000000, not '") + argv[i + 1] + "'";
        return false;
      }
      o.testButtons = static_cast<uint32_t>(n);
    } else {
      break;
    }
    i += 2;
  }
  if (i != argc) {
    error = std::string("unexpected argument: ") + argv[i];
    return false;
  }
  if (!server.empty() || !serverFromLink) return ServerUrl(server, o.url, error);
  return true;
}

// One room from connection to its end: the match, the rollback core, the connection.
struct Session {
  explicit Session(GameContext& ctx) : sim(ctx), core(sim) {}
  GameSim sim;
  ClientCore core;
  WsConnection* conn = nullptr;
  bool hosting = false;
  bool announced = false;
  bool reported = false;
  ReplayCopy copy;  // this program's own replay of the room
  bool copySaved = false, replayLinked = false;
};

// The room's replay as this program confirmed it, once, when the room ends or the player leaves:
// whatever ended the room, the ticks already played are kept.
void SaveCopy(Session& s) {
  if (s.copySaved || s.copy.Ticks() == 0) return;
  s.copySaved = true;
  const std::string folder = ReplayFolderFor(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (folder.empty()) {
    std::fprintf(stderr, "parvona-online: the replay was not saved: neither XDG_DATA_HOME nor HOME names a folder\n");
    return;
  }
  std::string path, error;
  if (!SaveReplayFile(folder, ReplayCopyName(s.copy.StartUtc(), s.core.Code()), s.copy.Bytes(), path, error)) {
    std::fprintf(stderr, "parvona-online: the replay was not saved: %s\n", error.c_str());
    return;
  }
  std::printf("replay saved to %s", path.c_str());
  if (s.copy.Cut()) std::printf(" (its first %u ticks: the ticks missed while reconnecting end it)",
                                 static_cast<unsigned>(s.copy.Ticks()));
  std::printf("\n");
  std::fflush(stdout);
}

// A connection to where the core wants one; messages of an earlier one are not the core's.
bool Connect(Session& s, WsClientContext& ws, const std::string& url) {
  if (s.conn) s.conn->Close();
  std::string error;
  s.conn = ws.Connect(ConnectionUrl(url, s.core.Path()), error);
  if (!s.conn) {
    std::fprintf(stderr, "parvona-online: %s\n", error.c_str());
    return false;
  }
  Session* raw = &s;
  s.conn->onMessage = [raw](const uint8_t* data, size_t size) {
    raw->core.Receive(data, size, SteadyMicros() / 1000);
  };
  return true;
}

std::unique_ptr<Session> StartSession(GameContext& ctx, WsClientContext& ws, const std::string& url, ClientRole role,
                                      const std::string& code, int64_t nowMs, std::ofstream* hashes) {
  auto s = std::make_unique<Session>(ctx);
  Session* raw = s.get();
  s->core.onConfirmedButtons = [raw](uint32_t tick, uint8_t buttons1, uint8_t buttons2) {
    raw->copy.Confirmed(tick, buttons1, buttons2, static_cast<int64_t>(std::time(nullptr)));
  };
  if (hashes && hashes->is_open()) {
    s->core.onConfirmed = [hashes](uint32_t tick, uint64_t hash) {
      // Flushed at once: a test may stop the program at any moment.
      *hashes << tick << ' ' << std::hex << hash << std::dec << std::endl;
    };
  }
  s->hosting = role == ClientRole::Host;
  s->sim.Reset();
  char c[RoomCodeLength] = {};
  std::memcpy(c, code.data(), std::min<size_t>(code.size(), RoomCodeLength));
  if (role == ClientRole::Host) {
    s->core.Host(nowMs);
  } else if (role == ClientRole::Quick) {
    s->core.Quick(nowMs);
  } else if (role == ClientRole::Spectator) {
    s->core.Watch(c, nowMs);
  } else {
    s->core.Join(c, nowMs);
  }
  if (!Connect(*s, ws, url)) return nullptr;
  return s;
}

// The game reads data/ from the folder it runs in; installed, that is the shared data folder.
void FindData() {
  if (access("data/fondoB.bmp", R_OK) == 0) return;
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return;
  std::string dir(self, static_cast<size_t>(n));
  dir = dir.substr(0, dir.rfind('/') + 1) + PARVONA_ONLINE_TO_DATA;
  if (chdir(dir.c_str()) != 0) {
    // Start-up then says that the game's data is missing.
  }
}

// Buttons for a test without a display or keys: each held for 3 to 40 beats, changes a player
// makes a few times a second, so that a room's replay holds more than one button.
class TestButtons {
 public:
  explicit TestButtons(uint32_t seed) : state_(seed) {}
  uint8_t Next() {
    if (left_-- <= 0) {
      held_ = static_cast<uint8_t>(Draw() % 8);
      left_ = 3 + static_cast<int>(Draw() % 38);
    }
    return held_;
  }

 private:
  uint32_t Draw() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 16;
  }
  uint32_t state_;
  uint8_t held_ = 0;
  int left_ = 0;
};

enum class Request { None, Quit, HostAgain, QuickAgain };

// Quit, the volume keys, hosting again and a quick match; the mode switch does nothing online.
Request PollOnlineEvents(bool ended) {
  Request request = Request::None;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_KEYDOWN && ended && event.key.keysym.sym == SDLK_h) request = Request::HostAgain;
    if (event.type == SDL_KEYDOWN && ended && event.key.keysym.sym == SDLK_q) request = Request::QuickAgain;
    GameInput inputs[2];
    const int count = InputsForEvent(event, inputs);
    for (int i = 0; i < count; ++i) {
      const GameInput& in = inputs[i];
      if (in.kind == GameInputKind::Quit) return Request::Quit;
      if (in.kind == GameInputKind::ButtonDown && in.button == Button::Quit) return Request::Quit;
      if (in.kind == GameInputKind::ButtonUp && in.button == Button::VolumeUp) VolumeUp();
      if (in.kind == GameInputKind::ButtonUp && in.button == Button::VolumeDown) VolumeDown();
    }
  }
  return request;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("parvona-online %s\n", PARVONA_VERSION);
    return 0;
  }
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(Usage, stdout);
    PrintViewerKeys(stdout);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--replay") == 0) return ReplayViewerMain(argc, argv, FindData);
  Options o;
  std::string error;
  if (!ParseOptions(argc, argv, o, error)) {
    if (!error.empty()) std::fprintf(stderr, "parvona-online: %s\n", error.c_str());
    std::fputs(Usage, stderr);
    return 2;
  }
  std::ofstream hashes;
  if (!o.hashes.empty()) {
    hashes.open(o.hashes);
    if (!hashes) {
      std::fprintf(stderr, "parvona-online: cannot write %s\n", o.hashes.c_str());
      return 1;
    }
  }
  WsClientContext ws;
  if (!ws.Ready()) {
    std::fprintf(stderr, "parvona-online: the WebSocket library did not start\n");
    return 1;
  }

  FindData();
  static GameContext ctx;
  CourtStatus status;
  if (!StartOnlineWindow(ctx, status)) return 1;

  const int64_t startUs = SteadyMicros();
  std::unique_ptr<Session> session = StartSession(ctx, ws, o.url, o.role, o.code, startUs / 1000, &hashes);
  int status_code = session ? 0 : 1;
  // A pass (events, the beats due, a picture) every 10 ms; a test's faster clock runs several
  // beats in a pass rather than drawing more pictures.
  const int64_t passUs = 10000, periodUs = o.beatUs;
  int64_t beats = 0;
  int64_t nextBeatUs = startUs;
  TestButtons testButtons(o.testButtons);
  while (session) {
    Session& s = *session;
    const Request request = PollOnlineEvents(s.core.Phase() == ClientPhase::Ended);
    if (request == Request::Quit) {
      s.core.Leave();
      SaveCopy(s);
      break;
    }
    if (request == Request::HostAgain || request == Request::QuickAgain) {
      if (s.conn) s.conn->Close();
      session = StartSession(ctx, ws, o.url, request == Request::HostAgain ? ClientRole::Host : ClientRole::Quick, "",
                             SteadyMicros() / 1000, &hashes);
      if (!session) status_code = 1;
      continue;
    }
    nextBeatUs += passUs;
    ws.RunUntil(nextBeatUs);
    const int64_t nowUs = SteadyMicros();
    if (s.conn->Closed()) s.core.TransportClosed();
    if (s.conn->Open()) s.core.TransportOpened();
    // A dropped player connects again on the core's schedule.
    if (s.core.Reconnect(nowUs / 1000) && !Connect(s, ws, o.url)) s.core.TransportClosed();
    // The beats the clock owes, at most a tenth of a second's worth after a pause.
    const int64_t mostDue = 100000 / periodUs;
    int64_t due = (nowUs - startUs) / periodUs - beats;
    if (due > mostDue) {
      beats += due - mostDue;
      due = mostDue;
    }
    const uint8_t buttons = LocalButtons(ctx);
    for (int64_t k = 0; k < due; ++k) {
      ++beats;
      if (s.core.Phase() != ClientPhase::Ended) {
        s.core.Beat(o.testButtons ? testButtons.Next() : buttons, nowUs / 1000);
      }
    }
    if (nowUs - nextBeatUs > 100000) nextBeatUs = nowUs;
    for (auto& m : s.core.TakeOutgoing()) s.conn->Send(std::move(m));
    if (s.core.Phase() == ClientPhase::Ended && !s.reported) {
      s.reported = true;
      std::fprintf(stderr, "parvona-online: %s\n", s.core.EndText().c_str());
      SaveCopy(s);
    }
    // The host's links to send; any player's link to watch, once the room has a code.
    const bool seated = s.core.Phase() == ClientPhase::Waiting || s.core.Phase() == ClientPhase::Playing;
    if (!s.announced && seated && s.core.Code()[0] && s.core.Role() != ClientRole::Spectator) {
      s.announced = true;
      if (s.hosting) std::printf("room %s\nlink %s\n", s.core.Code(), RoomLink(o.url, s.core.Code()).c_str());
      std::printf("watch %s\n", RoomLink(o.url, s.core.Code(), true).c_str());
      std::fflush(stdout);
    }
    // The server's own replay, where it gives one a link.
    if (!s.replayLinked && !s.core.ReplayName().empty()) {
      s.replayLinked = true;
      const std::string link = ReplayLink(o.url, s.core.ReplayName());
      if (!link.empty()) std::printf("replay %s\n", link.c_str());
      std::fflush(stdout);
    }
    if (due > 0) {
      ctx.match = s.sim.State();
      DrawOnlineFrame(ctx, status, StatusText(s.core, s.hosting));
    }
  }
  // The goodbye goes out before the window closes.
  if (session) {
    for (auto& m : session->core.TakeOutgoing()) session->conn->Send(std::move(m));
    ws.RunUntil(SteadyMicros() + 200000);
  }
  ShutdownGame(ctx);
  SDL_Quit();
  return status_code;
}
