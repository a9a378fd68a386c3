// A room's replay: the confirmed buttons of both sides as a trace script that parvona-trace plays.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class Replay {
 public:
  // The buttons both sides held in `tick` (ticks come one after another from 1).
  void Add(uint32_t tick, uint8_t buttons1, uint8_t buttons2);
  uint32_t Ticks() const { return ticks_; }
  // The script: its `# args:` line, comment lines, then one `hold` line per change.
  std::string Script(const std::vector<std::string>& comments) const;

 private:
  struct Change {
    uint32_t tick;
    uint8_t buttons1, buttons2;
  };
  std::vector<Change> changes_;
  uint32_t ticks_ = 0;
  uint8_t last1_ = 0, last2_ = 0;
};

// Writes `text` to dir/name (through a temporary file), then removes the oldest replays
// (*.script, by name, which starts with the time) beyond `keep`. False with `error` set on failure.
bool StoreReplay(const std::string& dir, const std::string& name, const std::string& text, int keep,
                 std::string& error);
