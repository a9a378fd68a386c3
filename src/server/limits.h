// The server's limits and their defaults (parvona-server's options override them).
#pragma once
#include <cstddef>

struct ServerLimits {
  size_t maxMessageBytes = 256;        // a client's largest message; clients send at most 85
  int maxMessagesPerSecond = 300;      // per connection; a client sends 25-115 (tests on a faster clock more)
  int maxRooms = 1000;                 // rooms open at once, waiting or playing
  int idleSeconds = 10;                // a connection silent this long is closed (clients ping twice a second)
  int waitMinutes = 15;                // a room nobody joins is closed after this long
  int replaysDays = 30;                // replays older than this are removed from --replays DIR
  int replaysKept = 200000;            // at most this many replays stay (a month of a busy server's rooms)
  size_t maxQueuedBytes = 256 * 1024;  // unsent bytes to one client before it counts as not reading
  int notReadingSeconds = 5;           // ...or messages waiting this long for a client to take them
  int maxTicksAheadOfRoom = 128;       // a side's buttons may run this far past the room's last step
  int maxFailedJoinsPerMinute = 20;    // joins, watches and rejoins naming no room or a wrong secret, per address
  int rejoinSeconds = 20;              // a dropped player's seat is kept this long
  int maxSpectators = 16;              // per room
};

// A player in a playing room who is silent this long has dropped (clients ping twice a second):
// its connection is closed and its seat kept for rejoinSeconds.
constexpr int DropSilenceMs = 3000;

// Two players per room: the host (side 1, left) and the guest (side 2, right).
constexpr int PlayersPerRoom = 2;
