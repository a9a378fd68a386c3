// Reads one of the game's data files whole, so its header can be checked before SDL sees it.
#include "present/data_file.h"

#include <SDL.h>

bool ReadDataFile(const char* path, std::vector<std::uint8_t>& bytes) {
  SDL_RWops* file = SDL_RWFromFile(path, "rb");
  if (!file) return false;
  const int size = SDL_RWseek(file, 0, RW_SEEK_END);
  bool ok = size >= 0 && static_cast<std::size_t>(size) <= MaxDataFileSize && SDL_RWseek(file, 0, RW_SEEK_SET) == 0;
  if (ok) {
    bytes.resize(static_cast<std::size_t>(size));
    ok = size == 0 || SDL_RWread(file, bytes.data(), static_cast<int>(size), 1) == 1;
  }
  SDL_RWclose(file);
  return ok;
}
