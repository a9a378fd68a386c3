// The server's figures as /metrics serves them, in Prometheus' text format. Header only and free
// of sockets: the server fills a MetricsState, tests render crafted ones.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "net/protocol.h"
#include "server/room_server.h"

// A relay's time in the server: from its message's arrival to the relay's being written to the
// other side's connection. The buckets' upper bounds in seconds; one more for +Inf.
// A relay usually takes a few microseconds, so the first buckets are finer than a tenth of a
// millisecond.
constexpr int LatencyBuckets = 13;
constexpr double LatencyBounds[LatencyBuckets] = {0.00001, 0.000025, 0.00005, 0.0001, 0.00025, 0.0005, 0.001,
                                                  0.0025,  0.005,    0.01,    0.025,  0.05,    0.1};
// The bounds as Prometheus shows them: written out, so they never depend on printf's rounding.
constexpr const char* LatencyBoundTexts[LatencyBuckets] = {"0.00001", "0.000025", "0.00005", "0.0001", "0.00025",
                                                           "0.0005",  "0.001",    "0.0025",  "0.005",  "0.01",
                                                           "0.025",   "0.05",     "0.1"};

struct LatencyHistogram {
  uint64_t counts[LatencyBuckets + 1] = {};  // per bucket, not cumulative; the last: beyond 0.1 s
  double sum = 0;
  uint64_t count = 0;
};

inline void Observe(LatencyHistogram& h, double seconds) {
  int bucket = 0;
  while (bucket < LatencyBuckets && seconds > LatencyBounds[bucket]) ++bucket;
  ++h.counts[bucket];
  h.sum += seconds;
  ++h.count;
}

struct MetricsState {
  RoomGauges gauges;
  RoomCounters counters;
  uint64_t messagesOut = 0;
  LatencyHistogram relayLatency;
  bool draining = false;
};

// The label value of an end's reason: a word a dashboard can show.
inline const char* ReasonLabel(EndReason reason) {
  switch (reason) {
    case EndReason::PeerLeft:
      return "peer_left";
    case EndReason::PeerUnresponsive:
      return "peer_unresponsive";
    case EndReason::ServerShutdown:
      return "server_shutdown";
    case EndReason::WrongVersion:
      return "wrong_version";
    case EndReason::NoSuchRoom:
      return "no_such_room";
    case EndReason::RoomFull:
      return "room_full";
    case EndReason::TooManyRooms:
      return "too_many_rooms";
    case EndReason::BadMessage:
      return "bad_message";
    case EndReason::Flood:
      return "flood";
    case EndReason::NotReading:
      return "not_reading";
    case EndReason::Idle:
      return "idle";
    case EndReason::WrongSide:
      return "wrong_side";
    case EndReason::TooFarAhead:
      return "too_far_ahead";
    case EndReason::TooLarge:
      return "too_large";
    case EndReason::TooManyTries:
      return "too_many_tries";
    case EndReason::Spectator:
      return "spectator";
    case EndReason::WrongPath:
      return "wrong_path";
    case EndReason::BadSecret:
      return "bad_secret";
    case EndReason::Replaced:
      return "replaced";
  }
  return "other";
}

inline std::string RenderMetrics(const MetricsState& m) {
  std::string text;
  auto head = [&](const char* name, const char* type, const char* help) {
    text += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
  };
  auto sample = [&](const std::string& name, uint64_t value) { text += name + " " + std::to_string(value) + "\n"; };
  const struct {
    const char* name;
    size_t value;
    const char* help;
  } gauges[] = {
      {"parvona_rooms_waiting", m.gauges.waiting, "Rooms whose host waits for a guest."},
      {"parvona_rooms_playing", m.gauges.playing, "Rooms whose match is on."},
      {"parvona_players", m.gauges.players, "Players connected and seated in a room."},
      {"parvona_spectators", m.gauges.spectators, "Connections watching a room."},
      {"parvona_quick_queue", m.gauges.queued, "Players waiting for a quick match."},
      {"parvona_draining", m.draining ? 1u : 0u, "1 once the server takes no new rooms (SIGTERM)."},
  };
  for (const auto& g : gauges) {
    head(g.name, "gauge", g.help);
    sample(g.name, g.value);
  }
  const struct {
    const char* name;
    uint64_t value;
    const char* help;
  } counters[] = {
      {"parvona_messages_in_total", m.counters.messagesIn, "Messages received from clients."},
      {"parvona_messages_out_total", m.messagesOut, "Messages sent to clients."},
      {"parvona_hash_mismatches_total", m.counters.hashMismatches, "Client hashes that were not the server's."},
      {"parvona_replays_written_total", m.counters.replaysWritten, "Replays written to the replay folder."},
  };
  for (const auto& c : counters) {
    head(c.name, "counter", c.help);
    sample(c.name, c.value);
  }
  head("parvona_rooms_ended_total", "counter", "Rooms ended, by the reason their players were given.");
  for (const auto& [reason, count] : m.counters.roomsEnded) {
    sample(std::string("parvona_rooms_ended_total{reason=\"") + ReasonLabel(reason) + "\"}", count);
  }
  const char* latency = "parvona_relay_latency_seconds";
  head(latency, "histogram", "From a player's buttons arriving to their relay written to the other side.");
  uint64_t cumulative = 0;
  for (int b = 0; b <= LatencyBuckets; ++b) {
    cumulative += m.relayLatency.counts[b];
    sample(std::string(latency) + "_bucket{le=\"" + (b < LatencyBuckets ? LatencyBoundTexts[b] : "+Inf") + "\"}",
           cumulative);
  }
  char sum[64];
  std::snprintf(sum, sizeof sum, "%.9g", m.relayLatency.sum);
  text += std::string(latency) + "_sum " + sum + "\n";
  sample(std::string(latency) + "_count", m.relayLatency.count);
  return text;
}
