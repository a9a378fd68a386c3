// What the backend's parts share: the blit record, the drivers' interfaces and helpers.
#pragma once
#include <SDL.h>

namespace sdlbackend {
struct KeySpans;
}

// Per-surface blit state kept where SDL keeps it (SDL_Surface::map).
struct SDL_BlitMap {
  // While a keyed surface is in run-length form SDL has freed its pixels (the
  // pointer reads null); the backend keeps them here instead.
  void* rlePixels;
  // Changes whenever the pixels may have been written through SDL (the screen's copies use it).
  unsigned version;
  // The opaque runs of a keyed surface's rows, found at a blit (null until then); freed with it.
  sdlbackend::KeySpans* spans;
};

namespace sdlbackend {

// Puts a surface's pixels back where a program sees them (SDL decoding its run-length form).
void UnRle(SDL_Surface* surface);
// Takes them away again, as SDL does when it makes the run-length form.
void Rle(SDL_Surface* surface);

SDL_PixelFormat* AllocFormat(int bpp, Uint32 rmask, Uint32 gmask, Uint32 bmask, Uint32 amask);
void FreeFormat(SDL_PixelFormat* format);
Uint16 CalculatePitch(const SDL_PixelFormat* format, int w);
bool FormatsEqual(const SDL_PixelFormat* a, const SDL_PixelFormat* b);

// A video driver shows the 640x480 16-bit screen surface it was opened with.
struct VideoDriver {
  const char* name;
  // False when the device cannot show the mode.
  bool (*open)(SDL_Surface* screen);
  void (*flip)(SDL_Surface* screen);
  void (*close)();
};
const VideoDriver* ChooseVideoDriver();

// An input driver reports the handheld's buttons as one bit each (bit n = button n).
struct InputDriver {
  const char* name;
  int buttons;
  bool (*open)();
  Uint32 (*read)();
  void (*close)();
};
const InputDriver* ChooseInputDriver();

// An audio driver pulls buffers from fill() while it is open and running.
struct AudioDriver {
  const char* name;
  // Adjusts spec to what the device grants; false when it cannot play.
  bool (*open)(SDL_AudioSpec* spec, void (*fill)(Uint8* stream, int len));
  void (*lock)();
  void (*unlock)();
  void (*close)();
};
const AudioDriver* ChooseAudioDriver();

// The screen's driver is told when the game leaves so the display is handed back whole.
void QuitVideo();
void QuitAudio();
void QuitInput();
bool VideoStarted();
void SetVideoStarted(bool started);

const char* Env(const char* name);

}  // namespace sdlbackend
