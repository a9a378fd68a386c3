// parvona-server: the online rooms over WebSocket (libwebsockets), and the game's web pages
// from the same port.
#include <ev.h>
#include <libwebsockets.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/lws_loop.h"
#include "net/match_sim.h"
#include "replay/replay_file.h"
#include "server/metrics.h"
#include "server/options.h"
#include "server/replay.h"
#include "server/room_server.h"
#include "server/system_random.h"
#include "version.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;   // end every room at once
volatile std::sig_atomic_t drainRequested = 0;  // take no new rooms, let the playing ones finish
lws_context* context = nullptr;

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void LogLine(const std::string& line) {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::fprintf(stderr, "parvona-server: %s %s\n", stamp, line.c_str());
  std::fflush(stderr);
}

// One WebSocket connection: its messages waiting to go out, and the frame being assembled.
struct Session {
  lws* wsi = nullptr;
  std::deque<std::vector<uint8_t>> queue;  // each message with LWS_PRE bytes of headroom
  size_t queued = 0;
  bool closing = false;
  bool lingering = false;  // closing, everything sent: waiting for the client to close
  bool overflowed = false;
  int64_t waitingSinceMs = 0;  // since when messages wait with none going out; 0: nothing waits
  std::vector<uint8_t> partial;
};

// The rooms' way out: queues messages per connection, closes after the queue has gone.
class Transport : public ServerOutput {
 public:
  explicit Transport(const ServerLimits& limits) : limits_(limits) {}
  void Send(ConnId conn, std::vector<uint8_t> message) override {
    auto found = sessions.find(conn);
    if (found == sessions.end() || found->second.closing) return;
    Session& s = found->second;
    bool isEnd = !message.empty() && message[0] == static_cast<uint8_t>(Kind::End);
    ++messagesOut;
    // Timed here, where the relay leaves the rooms for the other side's connection.
    const bool relay = arrivalSeconds > 0 && !message.empty() && message[0] == static_cast<uint8_t>(Kind::PeerInput);
    if (relay) Observe(relayLatency, NowSeconds() - arrivalSeconds);
    if (!isEnd && s.queued + message.size() > limits_.maxQueuedBytes) {
      if (!s.overflowed) overflowed.push_back(conn);  // handled once the rooms' call has returned
      s.overflowed = true;
      return;
    }
    std::vector<uint8_t> framed(LWS_PRE + message.size());
    std::memcpy(framed.data() + LWS_PRE, message.data(), message.size());
    // Straight to the kernel when nothing waits before it and the socket has room: a relay then
    // costs no second turn of the loop, nor two changes to what the loop watches. (The check
    // is also what makes a second write before the loop's next turn legal for libwebsockets.)
    if (s.queue.empty() && !lws_send_pipe_choked(s.wsi)) {
      if (lws_write(s.wsi, framed.data() + LWS_PRE, message.size(), LWS_WRITE_BINARY) < 0) {
        lws_set_timeout(s.wsi, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
      }
      return;
    }
    s.queued += message.size();
    s.queue.push_back(std::move(framed));
    if (s.waitingSinceMs == 0) s.waitingSinceMs = NowMs();
    lws_callback_on_writable(s.wsi);
  }
  void Close(ConnId conn) override {
    auto found = sessions.find(conn);
    if (found == sessions.end()) return;
    found->second.closing = true;
    lws_callback_on_writable(found->second.wsi);
  }
  void Log(const std::string& line) override { LogLine(line); }

  std::map<ConnId, Session> sessions;
  std::vector<ConnId> overflowed;  // sessions whose queue outgrew the limit, not refused yet
  ConnId nextId = 1;
  uint64_t messagesOut = 0;
  LatencyHistogram relayLatency;
  double arrivalSeconds = 0;  // while the rooms handle a message: when it arrived; else 0

 private:
  const ServerLimits& limits_;
};

ServerOptions options;
Transport* transport = nullptr;
RoomServer* rooms = nullptr;
lws_sorted_usec_list_t timer;

// Connections whose queue outgrew the limit: a client that does not read. This runs after every
// message, so it visits those connections only, never all of them.
void DropOverflowed() {
  if (transport->overflowed.empty()) return;
  std::vector<ConnId> slow;
  slow.swap(transport->overflowed);
  for (ConnId id : slow) {
    auto found = transport->sessions.find(id);
    if (found == transport->sessions.end() || found->second.closing) continue;
    rooms->Refuse(
        id, EndReason::NotReading,
        "does not read: more than " + std::to_string(options.limits.maxQueuedBytes / 1024) + " KiB waiting to be sent");
  }
}

// Sends what is queued until the socket is full. A closing session closes a second after its
// last message has gone to the kernel, or sooner when the client closes.
int Write(Session& s) {
  bool wrote = false;
  while (!s.queue.empty()) {
    std::vector<uint8_t>& framed = s.queue.front();
    size_t size = framed.size() - LWS_PRE;
    if (lws_write(s.wsi, framed.data() + LWS_PRE, size, LWS_WRITE_BINARY) < static_cast<int>(size)) return -1;
    wrote = true;
    s.queued -= size;
    s.queue.pop_front();
    s.waitingSinceMs = s.queue.empty() ? 0 : NowMs();
    if (!s.queue.empty() && lws_send_pipe_choked(s.wsi)) {
      lws_callback_on_writable(s.wsi);
      return 0;
    }
  }
  if (!s.closing) return 0;
  if (wrote) {
    lws_callback_on_writable(s.wsi);
    return 0;
  }
  // Everything is with the kernel. Closing now, while a playing client's last buttons are
  // still unread here, would reset the connection, and a reset may make the client's kernel
  // drop the end message it has not read yet. So the client gets a second to read it (what
  // it still sends is read and ignored); then the timeout closes.
  if (!s.lingering) {
    s.lingering = true;
    lws_set_timeout(s.wsi, PENDING_TIMEOUT_USER_OK, 1);
  }
  return 0;
}

int Callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
  auto* id = static_cast<ConnId*>(user);
  switch (reason) {
    case LWS_CALLBACK_ESTABLISHED: {
      *id = transport->nextId++;
      Session& s = transport->sessions[*id];
      s.wsi = wsi;
      // A small send buffer keeps a client that does not read from hiding behind the kernel's.
      int bytes = 64 * 1024;
      setsockopt(lws_get_socket_fd(wsi), SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
      char peer[64] = "?";
      lws_get_peer_simple(wsi, peer, sizeof peer);
      // The request's path says what the connection is for; a front routes on it too.
      char path[64] = "";
      if (lws_hdr_copy(wsi, path, sizeof path, WSI_TOKEN_GET_URI) < 0) path[0] = '\0';
      rooms->Opened(*id, peer, path, NowMs());
      return 0;
    }
    case LWS_CALLBACK_RECEIVE: {
      auto found = transport->sessions.find(*id);
      if (found == transport->sessions.end() || found->second.closing) return 0;
      Session& s = found->second;
      if (!lws_frame_is_binary(wsi)) {
        rooms->Refuse(*id, EndReason::BadMessage, "bad message: a text frame (the protocol is binary)");
        return 0;
      }
      // A frame's header says how long it is: refuse a long one before its rest arrives.
      if (s.partial.size() + len + lws_remaining_packet_payload(wsi) > options.limits.maxMessageBytes) {
        rooms->Refuse(*id, EndReason::TooLarge,
                      "a message of more than " + std::to_string(options.limits.maxMessageBytes) + " bytes");
        return 0;
      }
      const double arrivalSeconds = NowSeconds();
      const auto* bytes = static_cast<const uint8_t*>(in);
      s.partial.insert(s.partial.end(), bytes, bytes + len);
      if (lws_is_final_fragment(wsi) && lws_remaining_packet_payload(wsi) == 0) {
        std::vector<uint8_t> message;
        message.swap(s.partial);
        transport->arrivalSeconds = arrivalSeconds;
        rooms->Received(*id, message.data(), message.size(), NowMs());
        transport->arrivalSeconds = 0;
      }
      DropOverflowed();
      return 0;
    }
    case LWS_CALLBACK_SERVER_WRITEABLE: {
      auto found = transport->sessions.find(*id);
      return found == transport->sessions.end() ? -1 : Write(found->second);
    }
    case LWS_CALLBACK_CLOSED:
      rooms->Closed(*id, NowMs());
      transport->sessions.erase(*id);
      return 0;
    default:
      return lws_callback_http_dummy(wsi, reason, user, in, len);
  }
}

// An answer (a replay, a site's file...) on its way out: the headers have gone, the body goes as
// the socket takes it.
struct HttpAnswer {
  std::vector<uint8_t> body;
  size_t sent = 0;
};
std::map<lws*, HttpAnswer> answers;

const char NoSuchReplay[] = "no such replay: it was never made or is no longer kept\n";

// The replay's bytes, or false when the request's path names none this server keeps.
bool FindReplay(lws* wsi, const char* uri, size_t size, std::vector<uint8_t>& bytes) {
  // A query is not part of any name; lws hands it over apart from the path.
  if (!uri || lws_hdr_total_length(wsi, WSI_TOKEN_HTTP_URI_ARGS) > 0) return false;
  const std::string path = ReplayPathFor(options.replays, std::string(uri, size));
  if (path.empty()) return false;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  bytes.clear();
  uint8_t chunk[16384];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0 && bytes.size() <= MaxReplayBytes) {
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  const bool whole = !std::ferror(file) && bytes.size() <= MaxReplayBytes;
  std::fclose(file);
  return whole;
}

MetricsState CurrentMetrics() {
  MetricsState m;
  m.gauges = rooms->Gauges();
  m.counters = rooms->Counters();
  m.messagesOut = transport->messagesOut;
  m.relayLatency = transport->relayLatency;
  m.draining = rooms->Draining();
  return m;
}

// Sends the headers of an answer whose body follows as the socket takes it (HTTP_WRITEABLE).
// None is cached: a pruned replay is gone, health and figures change.
int StartAnswer(lws* wsi, unsigned status, const char* type, std::vector<uint8_t> body, bool anyOrigin) {
  HttpAnswer& answer = answers[wsi];
  answer = HttpAnswer{};
  answer.body = std::move(body);
  uint8_t headers[LWS_PRE + 1024];
  uint8_t *start = headers + LWS_PRE, *p = start, *end = headers + sizeof headers;
  if (lws_add_http_common_headers(wsi, status, type, answer.body.size(), &p, end) ||
      lws_add_http_header_by_name(wsi, reinterpret_cast<const unsigned char*>("cache-control:"),
                                  reinterpret_cast<const unsigned char*>("no-store"), 8, &p, end) ||
      (anyOrigin &&
       lws_add_http_header_by_name(wsi, reinterpret_cast<const unsigned char*>("access-control-allow-origin:"),
                                   reinterpret_cast<const unsigned char*>("*"), 1, &p, end)) ||
      lws_finalize_write_http_header(wsi, start, &p, end)) {
    answers.erase(wsi);
    return 1;
  }
  lws_callback_on_writable(wsi);
  return 0;
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The site (--site): its files by their path, each read from disk when asked for. Every answer
// says "no-cache": a browser keeps the file but asks again each time with its ETag (size and
// time of change), and a 304 sends nothing more, so a new build shows at once and a page never
// mixes two builds' files. A browser that takes gzip gets NAME.gz, where the build made one
// beside NAME and it is not older, as NAME with Content-Encoding: gzip.
std::string siteRoot;  // the --site folder, absolute

struct SiteType {
  const char* suffix;
  const char* type;
  bool compressible;  // worth a NAME.gz
};
const SiteType SiteTypes[] = {
    {".html", "text/html; charset=utf-8", true},
    {".js", "text/javascript; charset=utf-8", true},
    {".css", "text/css; charset=utf-8", true},
    {".json", "application/json", true},
    {".webmanifest", "application/manifest+json", true},
    {".svg", "image/svg+xml", true},
    {".wasm", "application/wasm", true},
    {".txt", "text/plain; charset=utf-8", true},
    {".png", "image/png", false},
    {".ico", "image/x-icon", false},
    {".gz", "application/gzip", false},
    {".zip", "application/zip", false},
    {".data", "application/octet-stream", false},
};

const SiteType* SiteTypeOf(const std::string& name) {
  for (const SiteType& t : SiteTypes) {
    const size_t n = std::strlen(t.suffix);
    if (name.size() > n && name.compare(name.size() - n, n, t.suffix) == 0) return &t;
  }
  return nullptr;
}

// The site's path for a request's path, or "" when it names nothing the site may serve: no
// "." or ".." step, no hidden file but .well-known's; a folder's path means its index.html.
std::string SitePathFor(const std::string& site, std::string request) {
  while (!request.empty() && request.front() == '/') request.erase(0, 1);
  if (request.empty() || request.back() == '/') request += "index.html";
  size_t at = 0;
  while (at <= request.size()) {
    const size_t slash = std::min(request.find('/', at), request.size());
    const std::string step = request.substr(at, slash - at);
    if (step.empty() || (step[0] == '.' && step != ".well-known") || step.find('\0') != std::string::npos) return "";
    at = slash + 1;
  }
  return site + "/" + request;
}

struct FileFacts {
  uint64_t size = 0;
  int64_t changedNs = 0;
};

bool RegularFile(const std::string& path, FileFacts& facts) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  facts.size = static_cast<uint64_t>(info.st_size);
  facts.changedNs = int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
  return true;
}

bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  bytes.clear();
  uint8_t chunk[16384];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  const bool whole = !std::ferror(file);
  std::fclose(file);
  return whole;
}

std::string Header(lws* wsi, lws_token_indexes token) {
  const int length = lws_hdr_total_length(wsi, token);
  if (length <= 0) return "";
  std::string value(static_cast<size_t>(length) + 1, '\0');
  if (lws_hdr_copy(wsi, &value[0], length + 1, token) < 0) return "";
  value.resize(static_cast<size_t>(length));
  return value;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The comma-separated items of a header, each without spaces around it.
std::vector<std::string> HeaderItems(const std::string& value) {
  std::vector<std::string> items;
  size_t at = 0;
  while (at <= value.size()) {
    const size_t comma = std::min(value.find(',', at), value.size());
    const std::string item = Trimmed(value.substr(at, comma - at));
    if (!item.empty()) items.push_back(item);
    at = comma + 1;
  }
  return items;
}

// Accept-Encoding names gzip (or *) without q=0.
bool TakesGzip(const std::string& acceptEncoding) {
  for (std::string item : HeaderItems(acceptEncoding)) {
    const size_t semicolon = item.find(';');
    std::string coding = Trimmed(item.substr(0, semicolon));
    for (char& c : coding) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (coding != "gzip" && coding != "*") continue;
    // "q=0", "q=0.0"...: refused.
    const std::string q = semicolon == std::string::npos ? "" : Trimmed(item.substr(semicolon + 1));
    const bool refused = q.rfind("q=0", 0) == 0 && q.find_first_not_of("0.", 3) == std::string::npos;
    return !refused;
  }
  return false;
}

bool EtagMatches(const std::string& ifNoneMatch, const std::string& etag) {
  for (std::string item : HeaderItems(ifNoneMatch)) {
    if (item.rfind("W/", 0) == 0) item.erase(0, 2);
    if (item == "*" || item == etag) return true;
  }
  return false;
}

// Sends the status and headers of a site's answer; the body (GET's, not a 304's) follows as the
// socket takes it.
int StartSiteAnswer(lws* wsi, unsigned status, const std::vector<std::pair<std::string, std::string>>& fields,
                    std::vector<uint8_t> body) {
  const bool hasBody = status != HTTP_STATUS_NOT_MODIFIED;
  uint8_t headers[LWS_PRE + 2048];
  uint8_t *start = headers + LWS_PRE, *p = start, *end = headers + sizeof headers;
  bool failed = lws_add_http_header_status(wsi, status, &p, end) != 0;
  for (const auto& [name, value] : fields) {
    const std::string key = name + ":";
    failed = failed || lws_add_http_header_by_name(wsi, reinterpret_cast<const unsigned char*>(key.c_str()),
                                                   reinterpret_cast<const unsigned char*>(value.data()),
                                                   static_cast<int>(value.size()), &p, end);
  }
  failed = failed || (hasBody && lws_add_http_header_content_length(wsi, body.size(), &p, end));
  if (failed || lws_finalize_write_http_header(wsi, start, &p, end)) return 1;
  if (!hasBody) return lws_http_transaction_completed(wsi) ? -1 : 0;
  HttpAnswer& answer = answers[wsi];
  answer = HttpAnswer{};
  answer.body = std::move(body);
  lws_callback_on_writable(wsi);
  return 0;
}

int AnswerSite(lws* wsi, const char* in, size_t len) {
  const std::vector<std::pair<std::string, std::string>> plain = {{"content-type", "text/plain; charset=utf-8"},
                                                                  {"cache-control", "no-cache"}};
  if (lws_hdr_total_length(wsi, WSI_TOKEN_GET_URI) <= 0) {
    return StartSiteAnswer(wsi, HTTP_STATUS_METHOD_NOT_ALLOWED, plain, Bytes("only GET here\n"));
  }
  const std::string path = SitePathFor(siteRoot, in ? std::string(in, len) : "");
  FileFacts facts;
  if (path.empty() || !RegularFile(path, facts)) {
    return StartSiteAnswer(wsi, HTTP_STATUS_NOT_FOUND, plain, Bytes("no such page\n"));
  }
  const SiteType* type = SiteTypeOf(path);
  if (!type) return StartSiteAnswer(wsi, HTTP_STATUS_UNSUPPORTED_MEDIA_TYPE, plain, Bytes("not a page's file\n"));
  std::vector<std::pair<std::string, std::string>> fields = {{"content-type", type->type},
                                                             {"cache-control", "no-cache"}};
  std::string file = path;
  FileFacts packed;
  bool gzipped = false;
  if (type->compressible) {
    fields.emplace_back("vary", "Accept-Encoding");
    gzipped = TakesGzip(Header(wsi, WSI_TOKEN_HTTP_ACCEPT_ENCODING)) && RegularFile(path + ".gz", packed) &&
              packed.changedNs >= facts.changedNs;
    if (gzipped) {
      file = path + ".gz";
      facts = packed;
      fields.emplace_back("content-encoding", "gzip");
    }
  }
  char etag[64];
  std::snprintf(etag, sizeof etag, "\"%llx-%llx%s\"", static_cast<unsigned long long>(facts.size),
                static_cast<unsigned long long>(facts.changedNs), gzipped ? "-gz" : "");
  fields.emplace_back("etag", etag);
  if (EtagMatches(Header(wsi, WSI_TOKEN_HTTP_IF_NONE_MATCH), etag)) {
    return StartSiteAnswer(wsi, HTTP_STATUS_NOT_MODIFIED, fields, {});
  }
  std::vector<uint8_t> body;
  if (!ReadWhole(file, body)) return StartSiteAnswer(wsi, HTTP_STATUS_NOT_FOUND, plain, Bytes("no such page\n"));
  return StartSiteAnswer(wsi, HTTP_STATUS_OK, fields, std::move(body));
}

// The HTTP answers of the server's own: the replays, by their exact names only (no listing, no
// other file; any page may fetch one, a viewer on another site); /healthz for a front, which
// sends new players elsewhere once it says draining; /metrics on its own address.
int HttpCallback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
  switch (reason) {
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
      return 1;  // these protocols are no WebSocket's
    case LWS_CALLBACK_HTTP: {
      const std::string protocol = lws_get_protocol(wsi)->name;
      const char* text = "text/plain; charset=utf-8";
      if (protocol == "parvona-health") {
        const bool draining = rooms->Draining();
        return StartAnswer(wsi, draining ? HTTP_STATUS_SERVICE_UNAVAILABLE : HTTP_STATUS_OK, text,
                           Bytes(draining ? "draining\n" : "ready\n"), false);
      }
      if (protocol == "parvona-metrics") {
        char path[32] = "";
        if (lws_hdr_copy(wsi, path, sizeof path, WSI_TOKEN_GET_URI) < 0) path[0] = '\0';
        if (std::strcmp(path, "/metrics") != 0) {
          return StartAnswer(wsi, HTTP_STATUS_NOT_FOUND, text, Bytes("no such page: try /metrics\n"), false);
        }
        return StartAnswer(wsi, HTTP_STATUS_OK, "text/plain; version=0.0.4; charset=utf-8",
                           Bytes(RenderMetrics(CurrentMetrics())), false);
      }
      if (protocol == "parvona-site") return AnswerSite(wsi, static_cast<const char*>(in), len);
      // `in` is the request's whole path, decoded, without its query.
      std::vector<uint8_t> body;
      const bool found = FindReplay(wsi, static_cast<const char*>(in), len, body);
      if (!found) body.assign(NoSuchReplay, NoSuchReplay + sizeof NoSuchReplay - 1);
      return StartAnswer(wsi, found ? HTTP_STATUS_OK : HTTP_STATUS_NOT_FOUND, found ? "application/octet-stream" : text,
                         std::move(body), true);
    }
    case LWS_CALLBACK_HTTP_WRITEABLE: {
      auto found = answers.find(wsi);
      if (found == answers.end()) return 0;
      HttpAnswer& answer = found->second;
      // A chunk a turn: a large replay does not hold up the rooms.
      std::vector<uint8_t> chunk(LWS_PRE + std::min<size_t>(answer.body.size() - answer.sent, 16384));
      const size_t size = chunk.size() - LWS_PRE;
      std::memcpy(chunk.data() + LWS_PRE, answer.body.data() + answer.sent, size);
      answer.sent += size;
      const bool last = answer.sent == answer.body.size();
      if (lws_write(wsi, chunk.data() + LWS_PRE, size, last ? LWS_WRITE_HTTP_FINAL : LWS_WRITE_HTTP) <
          static_cast<int>(size)) {
        answers.erase(found);
        return -1;
      }
      if (!last) {
        lws_callback_on_writable(wsi);
        return 0;
      }
      answers.erase(found);
      return lws_http_transaction_completed(wsi) ? -1 : 0;
    }
    case LWS_CALLBACK_CLOSED_HTTP:
      answers.erase(wsi);
      return 0;
    default:
      return lws_callback_http_dummy(wsi, reason, user, in, len);
  }
}

const lws_protocols protocols[] = {
    {"parvona", Callback, sizeof(ConnId), 512, 0, nullptr, 0},
    {"parvona-replays", HttpCallback, 0, 0, 0, nullptr, 0},
    {"parvona-health", HttpCallback, 0, 0, 0, nullptr, 0},
    {"parvona-site", HttpCallback, 0, 0, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

// The figures' own address: nothing of the game's is served there.
const lws_protocols metricsProtocols[] = {
    {"parvona-metrics", HttpCallback, 0, 0, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

void OnTimer(lws_sorted_usec_list_t* sul) {
  rooms->Tick(NowMs());
  DropOverflowed();
  lws_sul_schedule(context, 0, sul, OnTimer, 100 * LWS_US_PER_MS);
}

// The first SIGTERM drains; a second one, or SIGINT, ends every room at once.
void OnSignal(int signal) {
  if (signal == SIGTERM && !drainRequested) {
    drainRequested = 1;
  } else {
    stopRequested = 1;
  }
  if (context) lws_cancel_service(context);
}

void LwsLog(int level, const char* line) {
  std::string text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  LogLine(std::string(level & LLL_ERR ? "libwebsockets error: " : "libwebsockets: ") + text);
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  if (!ParseServerOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "parvona-server: %s\n%s", error.c_str(), ServerUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(ServerUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::printf("parvona-server %s (protocol %d)\n", PARVONA_VERSION, ProtocolVersion);
    return 0;
  }
  std::error_code ec;
  if (!options.site.empty() && !std::filesystem::is_directory(options.site, ec)) {
    std::fprintf(stderr, "parvona-server: --site %s is not a folder\n", options.site.c_str());
    return 2;
  }
  if (!options.replays.empty()) {
    std::filesystem::create_directories(options.replays, ec);
    if (!std::filesystem::is_directory(options.replays, ec)) {
      std::fprintf(stderr, "parvona-server: cannot make the replay folder %s\n", options.replays.c_str());
      return 2;
    }
  }
  lws_set_log_level(LLL_ERR | LLL_WARN, LwsLog);

  if (!SystemRandomWorks()) {
    std::fprintf(stderr, "parvona-server: the system's random source (getrandom) does not work: room codes would be guessable\n");
    return 1;
  }
  Transport out(options.limits);
  RoomServer server(options.limits, out, MakeMatchSim, options.replays, SystemRandom);
  server.SetShard(options.shard);
  // A link to a replay opens the site's viewer: without the site it would lead nowhere.
  server.OfferReplayLinks(!options.replays.empty() && !options.site.empty());
  transport = &out;
  rooms = &server;

  std::string site = options.site.empty() ? "" : std::filesystem::absolute(options.site).string();
  siteRoot = site;
  // /replays/ is always the replays' (none without --replays), never the site's. Among
  // callback mounts libwebsockets takes the last that matches, not the longest: the site's "/"
  // comes first.
  lws_http_mount replayMount{};
  replayMount.mountpoint = "/replays";
  replayMount.mountpoint_len = 8;
  replayMount.origin = "parvona-replays";
  replayMount.origin_protocol = LWSMPRO_CALLBACK;
  lws_http_mount healthMount{};
  healthMount.mountpoint = "/healthz";
  healthMount.mountpoint_len = 8;
  healthMount.origin = "parvona-health";
  healthMount.origin_protocol = LWSMPRO_CALLBACK;
  healthMount.mount_next = &replayMount;
  lws_http_mount mount{};
  mount.mountpoint = "/";
  mount.mountpoint_len = 1;
  mount.origin = "parvona-site";
  mount.origin_protocol = LWSMPRO_CALLBACK;
  mount.mount_next = &healthMount;

  lws_context_creation_info info{};
  info.port = options.port;
  info.iface = options.bind.c_str();
  info.protocols = protocols;
  info.mounts = site.empty() ? &healthMount : &mount;
  info.gid = static_cast<gid_t>(-1);
  info.uid = static_cast<uid_t>(-1);
  info.options = LWS_SERVER_OPTION_DISABLE_IPV6 * (options.bind.find(':') == std::string::npos);
  // On poll(), at a few hundred rooms a third of the server's time went to looking at every
  // socket on every wake-up.
  struct ev_loop* loop = nullptr;
  context = CreateContextOnLibev(info, loop);
  if (!context) {
    std::fprintf(stderr, "parvona-server: cannot listen on %s port %d (in use, or not an address of this machine)\n",
                 options.bind.c_str(), options.port);
    return 1;
  }
  // libwebsockets keeps pointers to the mount and the addresses: they live as long as main.
  lws_http_mount metricsMount{};
  metricsMount.mountpoint = "/";
  metricsMount.mountpoint_len = 1;
  metricsMount.origin = "parvona-metrics";
  metricsMount.origin_protocol = LWSMPRO_CALLBACK;
  if (options.metricsPort != 0) {
    lws_context_creation_info metricsInfo{};
    metricsInfo.vhost_name = "metrics";
    metricsInfo.port = options.metricsPort;
    metricsInfo.iface = options.metricsBind.c_str();
    metricsInfo.protocols = metricsProtocols;
    metricsInfo.mounts = &metricsMount;
    metricsInfo.options = LWS_SERVER_OPTION_DISABLE_IPV6 * (options.metricsBind.find(':') == std::string::npos);
    if (!lws_create_vhost(context, &metricsInfo)) {
      std::fprintf(stderr,
                   "parvona-server: cannot serve /metrics on %s port %d (in use, or not an address of this machine)\n",
                   options.metricsBind.c_str(), options.metricsPort);
      lws_context_destroy(context);
      if (loop) ev_loop_destroy(loop);
      return 1;
    }
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGPIPE, SIG_IGN);
  LogLine("listening on " + options.bind + " port " + std::to_string(options.port) + ", " +
          (site.empty() ? "relay only" : "site " + site) +
          (options.replays.empty() ? ", no replays"
                                   : ", replays in " + options.replays + " (served at /replays/NAME" +
                                         (site.empty() ? ", no links without the site)" : ")")) +
          ", protocol " + std::to_string(ProtocolVersion) +
          (options.shard ? std::string(", shard ") + options.shard : "") +
          (options.metricsPort ? ", /metrics on " + options.metricsBind + " port " + std::to_string(options.metricsPort)
                               : "") +
          (loop ? "" : "; libev not found, so poll() serves the sockets"));
  lws_sul_schedule(context, 0, &timer, OnTimer, 100 * LWS_US_PER_MS);
  // One round of waiting and serving; a signal ends the wait (lws_cancel_service).
  auto serve = [&] { return loop ? (ev_run(loop, EVRUN_ONCE), 0) : lws_service(context, 0); };
  int64_t drainEndMs = 0;
  while (!stopRequested) {
    if (drainRequested && !server.Draining()) {
      server.Drain();
      drainEndMs = NowMs() + int64_t{options.drainSeconds} * 1000;
    }
    if (server.Draining() && (server.RoomCount() == 0 || NowMs() >= drainEndMs)) {
      LogLine(server.RoomCount() == 0 ? "drained: every room has ended"
                                      : "drained for " + std::to_string(options.drainSeconds) + " s: ending the rest");
      break;
    }
    if (serve() < 0) break;
  }
  // Tell every client, write every replay, and give the goodbyes a moment to go out.
  server.Shutdown();
  int64_t until = NowMs() + 1000;
  while (!out.sessions.empty() && NowMs() < until) serve();
  LogLine("stopped");
  lws_context_destroy(context);
  if (loop) ev_loop_destroy(loop);
  return 0;
}
