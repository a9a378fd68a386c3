// Every file the game reads from data/, in the order it loads them: courts, strips, sounds.
#pragma once
#include "assets/sounds.h"
#include "assets/sprite_strips.h"

enum class DataKind { Court, Strip, Sound };

struct DataFileEntry {
  const char* path;
  DataKind kind;
  int index;            // in CourtPictures, SpriteStrips or SoundFiles
  const char* shows;    // what the game uses it for
  const char* without;  // what the game is like without it; null: it does not start
};

constexpr int BitmapFileCount = CourtPictureCount + SpriteStripCount;
constexpr int DataFileCount = BitmapFileCount + SoundCount;

// File n of DataFileCount.
constexpr DataFileEntry DataFileAt(int n) {
  if (n < CourtPictureCount) {
    const CourtPicture& c = CourtPictures[n];
    return {c.path, DataKind::Court, n, c.shows, c.without};
  }
  if (n < BitmapFileCount) {
    const SpriteStrip& s = SpriteStrips[n - CourtPictureCount];
    return {s.path, DataKind::Strip, n - CourtPictureCount, s.shows, nullptr};
  }
  const SoundFile& f = SoundFiles[n - BitmapFileCount];
  return {f.path, DataKind::Sound, n - BitmapFileCount, f.hears, f.without};
}
