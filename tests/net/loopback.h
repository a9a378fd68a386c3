// An in-process network for the online core: a RoomServer and clients joined by links that
// deliver each message after a seeded delay and jitter, in order as TCP does, on a simulated
// millisecond clock.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "net/client_core.h"
#include "server/room_server.h"

class Loopback : public ServerOutput {
 public:
  struct Link {
    int delayMs = 0;
    int jitterMs = 0;
  };
  struct Peer {
    ConnId id = 0;
    Link link;
    std::unique_ptr<NetSim> sim;
    std::unique_ptr<ClientCore> core;  // null for a raw connection
    std::deque<std::pair<int64_t, std::vector<uint8_t>>> up, down;
    int64_t lastUp = 0, lastDown = 0;
    int64_t closeAt = -1;  // the server closed it: the client hears once `down` has drained
    bool serverKnowsClosed = false;
    bool frozen = false;  // beats and sends nothing, as a hung program
    bool paused = false;  // beats nothing and reads nothing for a while; what comes waits
    // The link cut: Refuse closes the connection and refuses new ones, Silent loses every
    // message both ways (and new connections hear nothing).
    enum class Cut { None, Refuse, Silent } cut = Cut::None;
    int connections = 1;
    std::vector<std::pair<uint32_t, uint64_t>> confirmed;
    std::vector<std::vector<uint8_t>> received;  // raw connections keep what they get
  };

  Loopback(const ServerLimits& limits, RoomServer::SimFactory makeSim, uint64_t seed, std::string replayDir = "");

  // A client that hosts (code empty) or joins; returns its index.
  int AddClient(std::unique_ptr<NetSim> sim, Link link, const std::string& code = "");
  // A client that starts as `start` says (Quick, Watch, ...).
  int AddClient(std::unique_ptr<NetSim> sim, Link link, const std::function<void(ClientCore&, int64_t)>& start);
  // Cuts a peer's link (or heals it, Cut::None).
  void SetCut(int peer, Peer::Cut cut);
  // A connection that sends only what the test gives it, opened on `path`.
  int AddRaw(Link link, const std::string& path = "/ws/create");
  int AddRaw(const std::string& path = "/ws/create") { return AddRaw(Link{0, 0}, path); }
  void SendRaw(int peer, std::vector<uint8_t> message);
  // Closes a peer's connection from its side (a program that went away).
  void Disconnect(int peer);

  // Runs the clock for `ms`; every 10 ms each client beats with buttons(peer, its tick).
  void Run(int64_t ms, const std::function<uint8_t(int, uint32_t)>& buttons);

  Peer& peer(int i) { return *peers_[static_cast<size_t>(i)]; }
  ClientCore& core(int i) { return *peer(i).core; }
  RoomServer& server() { return server_; }
  int64_t now() const { return now_; }
  std::vector<std::string> logs;

  void Send(ConnId conn, std::vector<uint8_t> message) override;
  void Close(ConnId conn) override;
  void Log(const std::string& line) override { logs.push_back(line); }

 private:
  int64_t Arrival(const Link& link, int64_t& last);
  Peer* Find(ConnId conn);
  void Deliver();
  void Reopen(Peer& p);

  RoomServer server_;
  std::mt19937_64 random_;
  std::vector<std::unique_ptr<Peer>> peers_;
  ConnId nextId_ = 1;
  int64_t now_ = 0;
};
