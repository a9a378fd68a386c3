// A player's own copy of a room's replay.
#include "replay/replay_copy.h"

#include <ctime>

#include "replay/replay_file.h"

void ReplayCopy::Confirmed(uint32_t tick, uint8_t buttons1, uint8_t buttons2, int64_t nowUtc) {
  if (cut_ || tick != recorder_.Ticks() + 1) {
    cut_ = cut_ || recorder_.Ticks() > 0;
    return;
  }
  // Tick 1 is confirmed within moments of the room's start.
  if (tick == 1) startUtc_ = nowUtc;
  recorder_.Add(buttons1, buttons2);
}

std::vector<uint8_t> ReplayCopy::Bytes() const { return WriteReplay(recorder_.Finish(startUtc_)); }

std::string ReplayCopyName(int64_t startUtc, const std::string& code) {
  const std::time_t seconds = static_cast<std::time_t>(startUtc);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  return std::string(stamp) + "-" + code + ".pvr";
}
