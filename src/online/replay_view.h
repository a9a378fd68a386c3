// parvona-online --replay: a replay file, or one a server keeps, watched in the game's window.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct GameContext;
class CourtStatus;
class ReplayViewer;

// A replay file's bytes; one larger than MaxReplayBytes is refused before it is read.
bool ReadReplayFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// The viewer's loop, a pass every 10 ms: the keys and the seek bar, the ticks due at the
// viewer's speed (heard at 1x only), a picture. Returns 0 when the player quits.
int RunReplayViewer(GameContext& ctx, const CourtStatus& status, ReplayViewer& viewer);

// The viewer's keys, for --help.
void PrintViewerKeys(std::FILE* to);

// parvona-online --replay FILE|URL [--hash]: reads and opens the replay, then starts the game in
// two-player mode and watches it. `findData` finds the game's data/ (it may change the working
// folder, so it runs after the replay is read). With --hash (for tests) it prints the replay's
// ticks and final hash once opened instead, with no window. Returns the exit status: 1 when the
// replay cannot be had or opened or the game cannot start, 2 on a bad command line.
int ReplayViewerMain(int argc, char** argv, void (*findData)());
