// The page's online play: the game's court through the rollback core, over the browser's own
// WebSocket to the server that served the page; the page's script asks for a room or a join.
#include <emscripten.h>
#include <emscripten/websocket.h>

#include <SDL.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/buttons.h"
#include "app/context.h"
#include "app/events.h"
#include "app/pad.h"
#include "app/startup.h"
#include "hw/registers.h"
#include "net/client_core.h"
#include "online/court_status.h"
#include "online/frame.h"
#include "online/game_sim.h"
#include "online/local_buttons.h"
#include "online/status.h"
#include "page_pads.h"
#include "page_volume.h"
#include "present/sound.h"
#include "replay/replay_copy.h"
#include "replay/replay_name.h"

// What the page hears: the room's code once the server gave it, and the phase as it changes.
EM_JS(void, TellPageRoom, (const char* code), {
  if (Module['onOnlineRoom']) Module['onOnlineRoom'](UTF8ToString(code));
});
EM_JS(void, TellPagePhase, (int phase, const char* text), {
  if (Module['onOnlinePhase']) Module['onOnlinePhase'](phase, UTF8ToString(text));
});
// The seat's rejoin secret as the server last gave it (hex), for the tab's session storage, so
// that a reload comes back to the seat; empty when there is none to keep.
EM_JS(void, TellPageSeat, (const char* code, const char* secret), {
  if (Module['onOnlineSeat']) Module['onOnlineSeat'](UTF8ToString(code), UTF8ToString(secret));
});
// The name of the server's replay of the room, where the server gives one a link.
EM_JS(void, TellPageReplayName, (const char* name), {
  if (Module['onOnlineReplayName']) Module['onOnlineReplayName'](UTF8ToString(name));
});
// This page's own copy of the room's replay has its first tick: it can be downloaded.
EM_JS(void, TellPageReplayCopy, (), {
  if (Module['onOnlineReplayCopy']) Module['onOnlineReplayCopy']();
});

namespace {

GameContext ctx;
CourtStatus status;

struct Session {
  Session() : sim(ctx), core(sim) {}
  GameSim sim;
  ClientCore core;
  std::string url;  // the server's address; each connection adds the path the core asks for
  EMSCRIPTEN_WEBSOCKET_T socket = 0;
  bool open = false, closed = false, hosting = false;
  char code[RoomCodeLength + 1] = {};
  bool announced = false;
  int lastPhase = -1;
  std::string toldSecret;  // as last told to the page
  ReplayCopy copy;         // the page's own replay of the room, from its confirmed ticks
  bool toldReplayName = false, toldCopy = false;
};

std::string Hex(const uint8_t* bytes, int size) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < size; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

bool FromHex(const char* text, uint8_t* bytes, int size) {
  auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  if (!text || std::strlen(text) != static_cast<size_t>(2 * size)) return false;
  for (int i = 0; i < size; ++i) {
    const int high = digit(text[2 * i]), low = digit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return true;
}

// The page keeps the seat while a match holds it (a waiting room ends when its host goes), and
// forgets it when the session ends.
void TellSeat(Session& s) {
  const ClientPhase phase = s.core.Phase();
  const bool keep = s.core.HasSecret() && (phase == ClientPhase::Playing || phase == ClientPhase::Reconnecting);
  const std::string secret = keep ? Hex(s.core.Secret(), SecretLength) : "";
  if (secret == s.toldSecret) return;
  s.toldSecret = secret;
  TellPageSeat(s.core.Code(), secret.c_str());
}
std::unique_ptr<Session> session;
std::string courtText;  // the status line as last drawn
std::vector<uint8_t> replayBytes;  // the copy as the page last asked for it
std::string replayFileName;

std::unique_ptr<Session> NewSession(const char* url) {
  auto s = std::make_unique<Session>();
  s->url = url;
  s->sim.Reset();
  Session* raw = s.get();
  s->core.onConfirmedButtons = [raw](uint32_t tick, uint8_t buttons1, uint8_t buttons2) {
    raw->copy.Confirmed(tick, buttons1, buttons2, static_cast<int64_t>(std::time(nullptr)));
  };
  return s;
}
double startMs = 0;
long long beats = 0;
double beatMs = 10.0;  // tests may run the clock faster (parvona_online_test_beat)

int64_t NowMs() { return static_cast<int64_t>(emscripten_get_now()); }

// Only the session's current socket speaks for it: one given up for a reconnect is not heard.
bool Current(int socket, void* user) {
  auto* s = static_cast<Session*>(user);
  return s == session.get() && socket == s->socket;
}

EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent* e, void* user) {
  if (Current(e->socket, user)) static_cast<Session*>(user)->open = true;
  return EM_TRUE;
}

EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* e, void* user) {
  if (Current(e->socket, user) && !e->isText) {
    static_cast<Session*>(user)->core.Receive(e->data, e->numBytes, NowMs());
  }
  return EM_TRUE;
}

EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent* e, void* user) {
  if (Current(e->socket, user)) static_cast<Session*>(user)->closed = true;
  return EM_TRUE;
}

EM_BOOL OnError(int, const EmscriptenWebSocketErrorEvent* e, void* user) {
  if (Current(e->socket, user)) static_cast<Session*>(user)->closed = true;
  return EM_TRUE;
}

// A connection to the path the core asks for; the one before it is given up.
bool Connect(Session& s) {
  if (s.socket > 0) {
    emscripten_websocket_close(s.socket, 1000, "again");
    emscripten_websocket_delete(s.socket);
  }
  s.open = s.closed = false;
  const std::string url = ConnectionUrl(s.url, s.core.Path());
  EmscriptenWebSocketCreateAttributes attributes;
  emscripten_websocket_init_create_attributes(&attributes);
  attributes.url = url.c_str();
  attributes.protocols = "parvona";
  s.socket = emscripten_websocket_new(&attributes);
  if (s.socket <= 0) return false;
  emscripten_websocket_set_onopen_callback(s.socket, &s, OnOpen);
  emscripten_websocket_set_onmessage_callback(s.socket, &s, OnMessage);
  emscripten_websocket_set_onclose_callback(s.socket, &s, OnClose);
  emscripten_websocket_set_onerror_callback(s.socket, &s, OnError);
  return true;
}

void SendOutgoing(Session& s) {
  if (!s.open || s.closed) return;
  for (auto& m : s.core.TakeOutgoing())
    emscripten_websocket_send_binary(s.socket, m.data(), static_cast<uint32_t>(m.size()));
}

// Quit leaves the room; the volume keys stay this page's; the mode switch does nothing online.
void PollEvents(Session& s) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    GameInput inputs[2];
    const int count = InputsForEvent(event, inputs);
    for (int i = 0; i < count; ++i) {
      const GameInput& in = inputs[i];
      if (in.kind == GameInputKind::ButtonDown && in.button == Button::Quit) s.core.Leave();
      if (in.kind == GameInputKind::ButtonUp && in.button == Button::VolumeUp) VolumeUp();
      if (in.kind == GameInputKind::ButtonUp && in.button == Button::VolumeDown) VolumeDown();
    }
  }
  StoreVolumeIfChanged();
}

void Pass() {
  if (!session) return;
  Session& s = *session;
  PollEvents(s);
  if (s.closed) s.core.TransportClosed();
  if (s.open && !s.closed) s.core.TransportOpened();
  // A dropped player connects again on the core's schedule.
  if (s.core.Reconnect(NowMs()) && !Connect(s)) s.closed = true;
  // The beats the clock owes, at most ten a frame (a tenth of a second's worth after a hidden tab).
  long long due = static_cast<long long>((emscripten_get_now() - startMs) / beatMs) - beats;
  if (due > 10) {
    beats += due - 10;
    due = 10;
  }
  const uint8_t buttons = LocalButtons(ctx);
  for (long long k = 0; k < due; ++k) {
    ++beats;
    if (s.core.Phase() != ClientPhase::Ended) s.core.Beat(buttons, NowMs());
  }
  SendOutgoing(s);
  if (!s.announced && s.core.Phase() >= ClientPhase::Waiting && s.core.Code()[0]) {
    s.announced = true;
    TellPageRoom(s.core.Code());
  }
  TellSeat(s);
  if (!s.toldReplayName && ValidReplayName(s.core.ReplayName())) {
    s.toldReplayName = true;
    TellPageReplayName(s.core.ReplayName().c_str());
  }
  if (!s.toldCopy && s.copy.Ticks() > 0) {
    s.toldCopy = true;
    TellPageReplayCopy();
  }
  const std::string text = StatusText(s.core, s.hosting);
  if (static_cast<int>(s.core.Phase()) != s.lastPhase) {
    s.lastPhase = static_cast<int>(s.core.Phase());
    TellPagePhase(s.lastPhase, text.c_str());
  }
  if (due > 0) {
    ctx.match = s.sim.State();
    DrawOnlineFrame(ctx, status, text);
    courtText = text;
  }
}

}  // namespace

int main() {
  MapDeviceRegisters();
  StartOptions start;
  start.mode = GameMode::TwoPlayer;
  if (StartUp(ctx, start) != 0) return 1;
  RestoreStoredVolume();
  // The page's pads, read with the desktop's own mapping.
  StartPads();
  UsePagePads();
  status.Load();
  startMs = emscripten_get_now();
  emscripten_set_main_loop(Pass, 0, 0);
  return 0;
}

extern "C" {

// The page's request on the server at url (ws:// or wss://): host (code empty), join, "quick"
// for a quick match, or "watch=CODE". 0 when the connection started.
EMSCRIPTEN_KEEPALIVE int parvona_online_start(const char* url, const char* code) {
  if (!emscripten_websocket_is_supported()) return 1;
  const std::string request = code ? code : "";
  auto s = NewSession(url);
  s->hosting = request.empty();
  char c[RoomCodeLength] = {};
  if (request.empty()) {
    s->core.Host(NowMs());
  } else if (request == "quick") {
    s->core.Quick(NowMs());
  } else if (request.rfind("watch=", 0) == 0 && ValidRoomCode(request.c_str() + 6, request.size() - 6)) {
    std::memcpy(c, request.c_str() + 6, RoomCodeLength);
    s->core.Watch(c, NowMs());
  } else if (ValidRoomCode(request.c_str(), request.size())) {
    std::memcpy(c, request.c_str(), RoomCodeLength);
    s->core.Join(c, NowMs());
  } else {
    return 1;
  }
  if (session && session->socket > 0) {
    emscripten_websocket_close(session->socket, 1000, "left");
    emscripten_websocket_delete(session->socket);
  }
  session = std::move(s);
  if (!Connect(*session)) {
    session.reset();
    return 1;
  }
  return 0;
}

// A reloaded tab's return to its seat: the code and the secret (hex) the tab kept. 0 when the
// connection started.
EMSCRIPTEN_KEEPALIVE int parvona_online_rejoin(const char* url, const char* code, const char* secretHex) {
  uint8_t secret[SecretLength];
  if (!emscripten_websocket_is_supported() || !code || !ValidRoomCode(code, std::strlen(code)) ||
      !FromHex(secretHex, secret, SecretLength)) {
    return 1;
  }
  auto s = NewSession(url);
  s->core.Rejoin(code, secret, NowMs());
  session = std::move(s);
  if (!Connect(*session)) {
    session.reset();
    return 1;
  }
  return 0;
}

// The browser is online again: a dropped session tries at once.
EMSCRIPTEN_KEEPALIVE void parvona_online_retry_now() {
  if (session) session->core.RetryNow();
}

// The page's leave button, and its test probes: the phase (ClientPhase), the confirmed tick,
// the round trip, the score, player 2's x, rollbacks and stalls, player 1's x, this side (0 for
// a spectator), how many watch, the drops this session came back from, and the status line as
// the court last showed it; 12, the master volume, with or without a session.
EMSCRIPTEN_KEEPALIVE void parvona_online_leave() {
  if (session) session->core.Leave();
}
EMSCRIPTEN_KEEPALIVE int parvona_online_probe(int what) {
  if (what == 12) return MasterVolume();
  if (!session) return -1;
  switch (what) {
    case 0:
      return static_cast<int>(session->core.Phase());
    case 1:
      return static_cast<int>(session->core.ConfirmedTick());
    case 2:
      return session->core.Stats().rttMs;
    case 3:
      return session->sim.State().scoreboard.points1;
    case 4:
      return session->sim.State().scoreboard.points2;
    case 5:
      return static_cast<int>(session->sim.State().player2.x);
    case 6:
      return static_cast<int>(session->core.Stats().rollbacks);
    case 7:
      return static_cast<int>(session->core.Stats().stalls);
    case 8:
      return static_cast<int>(session->sim.State().player1.x);
    case 9:
      return session->core.Side();
    case 10:
      return session->core.Watching();
    case 11:
      return session->core.Reconnects();
    default:
      return -1;
  }
}

EMSCRIPTEN_KEEPALIVE const char* parvona_online_court_text() { return courtText.c_str(); }

// The page's download of its own replay: makes the file of the ticks confirmed so far and
// returns its size (0: no tick yet); then the bytes are at parvona_online_replay_bytes() and
// the name to save them under is parvona_online_replay_name().
EMSCRIPTEN_KEEPALIVE int parvona_online_replay_make() {
  replayBytes.clear();
  replayFileName.clear();
  if (!session || session->copy.Ticks() == 0) return 0;
  replayBytes = session->copy.Bytes();
  replayFileName = "parvona-" + ReplayCopyName(session->copy.StartUtc(), session->core.Code());
  return static_cast<int>(replayBytes.size());
}
EMSCRIPTEN_KEEPALIVE const uint8_t* parvona_online_replay_bytes() { return replayBytes.data(); }
EMSCRIPTEN_KEEPALIVE const char* parvona_online_replay_name() { return replayFileName.c_str(); }

// Tests: `us` microseconds to a beat (1000 to 10000) from now on, so that a whole match takes
// seconds. Both players of a room must run the same clock.
EMSCRIPTEN_KEEPALIVE int parvona_online_test_beat(int us) {
  if (us < 1000 || us > 10000) return 1;
  beatMs = us / 1000.0;
  startMs = emscripten_get_now();
  beats = 0;
  return 0;
}

}  // extern "C"
