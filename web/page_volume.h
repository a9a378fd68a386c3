// The pages' volume, kept in the browser's storage as the desktop keeps it in its settings file:
// read after start-up, written when the volume keys change it. Both pages share the one key.
#pragma once
#include <emscripten.h>

#include <string>

#include "present/settings.h"
#include "present/sound.h"

// Storage may be missing, full or refused (private windows throw on any access): the volume is
// then simply not kept. 1 when a value was there and fits in size bytes.
EM_JS(int, ReadStoredVolume, (char* text, int size), {
  try {
    var value = localStorage.getItem('parvona-volume');
    if (value === null || lengthBytesUTF8(value) >= size) return 0;
    stringToUTF8(value, text, size);
    return 1;
  } catch (e) {
    return 0;
  }
});
EM_JS(void, StoreVolume, (int level), {
  try {
    localStorage.setItem('parvona-volume', String(level));
  } catch (e) {
  }
});

// The level as last read or written: the pass writes only a change.
inline int storedVolume = Settings::NoVolume;

// After StartUp: a level the player chose on an earlier visit replaces start-up's own, as on
// the desktop. Anything the desktop's settings would not take means start-up's levels.
inline void RestoreStoredVolume() {
  char text[16];
  const int level = ReadStoredVolume(text, sizeof text) ? ParseSettings(std::string("volume=") + text).volume
                                                        : Settings::NoVolume;
  if (level != Settings::NoVolume) {
    SetMasterVolume(level);
    RememberVolume(level);
  }
  storedVolume = CurrentSettings().volume;
}

// After the volume keys may have acted: the level they chose, stored when it changed.
inline void StoreVolumeIfChanged() {
  const int level = CurrentSettings().volume;
  if (level == storedVolume) return;
  storedVolume = level;
  StoreVolume(level);
}
