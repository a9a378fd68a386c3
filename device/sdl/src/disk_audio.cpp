// The desktop's disk audio driver: mixed buffers written to SDL_DISKAUDIOFILE, one every SDL_DISKAUDIODELAY ms.
#include "disk_audio.h"

#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace sdlbackend {

namespace {

// Writes raw audio to a file from a background thread. Open creates the file and starts the
// worker, which has fill produce a buffer, writes it out and sleeps, until Close clears running.
std::recursive_mutex lock;
std::thread worker;
std::atomic<bool> running{false};
FILE* out = nullptr;

bool Open(SDL_AudioSpec* spec, void (*fill)(Uint8*, int)) {
  const char* path = Env("SDL_DISKAUDIOFILE");
  out = fopen(*path ? path : "sdlaudio.raw", "wb");
  if (!out) return false;
  const int delay = *Env("SDL_DISKAUDIODELAY") ? atoi(Env("SDL_DISKAUDIODELAY")) : 150;
  // Two bytes per sample: 2 channels of 1024 samples make 4096 bytes.
  const int size = 2 * spec->channels * spec->samples;
  running = true;
  worker = std::thread([fill, size, delay] {
    std::vector<Uint8> buffer(static_cast<size_t>(size));
    while (running) {
      fill(buffer.data(), size);
      fwrite(buffer.data(), 1, buffer.size(), out);
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    }
  });
  return true;
}

void Lock() { lock.lock(); }
void Unlock() { lock.unlock(); }

void Close() {
  running = false;
  // The worker uses out until its loop ends, so it must be joined before the file is closed.
  if (worker.joinable()) worker.join();
  if (out) fclose(out);
  out = nullptr;
}

}  // namespace

const AudioDriver DiskAudio = {"disk", Open, Lock, Unlock, Close};

}  // namespace sdlbackend
