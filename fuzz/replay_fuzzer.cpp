// ReplayFile files as anyone may hand them to the viewer or the server: any bytes are read or
// refused, never read past; what reads writes back and reads again the same.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "replay/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReplayFile first;
  if (ReadReplay(data, size, first) != ReplayError::None) return 0;
  const std::vector<uint8_t> again = WriteReplay(first);
  ReplayFile second;
  if (ReadReplay(again.data(), again.size(), second) != ReplayError::None) abort();
  if (second.buttons1 != first.buttons1 || second.buttons2 != first.buttons2 || second.finalHash != first.finalHash ||
      second.marks.size() != first.marks.size() || again.size() > size) {
    abort();
  }
  return 0;
}
