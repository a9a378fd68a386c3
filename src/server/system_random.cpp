/*
 * Fills eight bytes through one shared getrandom loop; on failure the probe returns false, while
 * the real draw ends the process.
 */
#include "server/system_random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

bool Fill(void* out, size_t size) {
  auto* bytes = static_cast<unsigned char*>(out);
  size_t got = 0;
  while (got < size) {
    const ssize_t n = getrandom(bytes + got, size - got, 0);
    // A signal came before any byte did, which is no failure: ask again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A call may give fewer bytes than asked: after 5 of 8, the next asks for 3.
    got += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool SystemRandomWorks() {
  uint64_t probe = 0;
  return Fill(&probe, sizeof probe);
}

uint64_t SystemRandom() {
  uint64_t value = 0;
  if (!Fill(&value, sizeof value)) {
    std::fprintf(stderr, "parvona-server: the system's random source failed; stopping rather than make guessable codes\n");
    std::abort();
  }
  return value;
}
