// The game's screen: 640x480 in 16 bits, double-buffered; on a desktop also a larger window or
// full screen, with the picture scaled by a whole number.
#include "present/video_mode.h"

#include <algorithm>
#include <vector>

#include "assets/sprite_strips.h"
#include "present/settings.h"

SDL_Surface* SetGameVideoMode() {
  return SDL_SetVideoMode(ScreenWidth, ScreenHeight, ScreenDepth, SDL_HWSURFACE | SDL_DOUBLEBUF);
}

#ifdef PARVONA_DESKTOP_WINDOW

namespace {

struct Display {
  SDL_Surface** court = nullptr;  // where the game keeps the surface it draws on
  SDL_Surface* video = nullptr;   // SDL's
  SDL_Surface* scaled = nullptr;  // the court when it is not the video surface itself
  DisplayChoice choice;
  CourtView view;
  std::vector<Uint32> colours;  // the court's values on a 32-bit screen (ColourTable)
  int desktopW = 0;
  int desktopH = 0;
  int desktopDepth = 0;
  int clearFrames = 0;  // flips still to come whose buffer has stale pixels beside the court
};

Display display;

bool DesktopKnown() { return display.desktopW >= ScreenWidth && display.desktopH >= ScreenHeight; }

int WindowScaleLimit() {
  return DesktopKnown() ? std::min(LargestScale(display.desktopW, display.desktopH), MaxWindowScale) : MaxWindowScale;
}

// A scaled screen in the desktop's own 32 bits spares SDL converting every pixel of it at each
// flip: the court's 640x480 are converted while they are scaled instead. Any other depth
// keeps the game's 16.
int ScaledDepth() { return display.desktopDepth == 32 ? 32 : ScreenDepth; }

bool SameFormat(const SDL_PixelFormat* a, const SDL_PixelFormat* b) {
  return a->BitsPerPixel == b->BitsPerPixel && a->Rmask == b->Rmask && a->Gmask == b->Gmask && a->Bmask == b->Bmask &&
         a->Amask == b->Amask;
}

void FreeScaled() {
  if (display.scaled) SDL_FreeSurface(display.scaled);
  display.scaled = nullptr;
  display.colours.clear();
}

// The court behind a scaled screen: the screen's own format when that is 16 bits, else SDL's
// 16-bit one (5-6-5), which every bitmap is then converted to.
bool MakeScaledCourt(const SDL_PixelFormat* video) {
  const bool same = video->BitsPerPixel == ScreenDepth;
  const Uint32 r = same ? video->Rmask : 0xF800, g = same ? video->Gmask : 0x07E0, b = same ? video->Bmask : 0x001F;
  if (display.scaled) {
    const SDL_PixelFormat* f = display.scaled->format;
    if (f->Rmask == r && f->Gmask == g && f->Bmask == b) return true;
    FreeScaled();
  }
  display.scaled = SDL_CreateRGBSurface(SDL_SWSURFACE, ScreenWidth, ScreenHeight, ScreenDepth, r, g, b, 0);
  return display.scaled != nullptr;
}

// Sets the real video mode for a choice and points the court at what the game draws on: 16
// bits whatever the mode, as the bitmaps were converted to, SDL's own surface in a 640x480
// window, a surface of ours behind a larger screen.
bool SetMode(const DisplayChoice& c) {
  int scale = 1, w = ScreenWidth, h = ScreenHeight;
  Uint32 flags = SDL_HWSURFACE | SDL_DOUBLEBUF;
  if (c.fullScreen) {
    flags |= SDL_FULLSCREEN;
    if (DesktopKnown()) {
      w = display.desktopW;
      h = display.desktopH;
      scale = LargestScale(w, h);
    }
  } else {
    scale = c.scale;
    w *= scale;
    h *= scale;
  }
  const bool direct = scale == 1 && w == ScreenWidth && h == ScreenHeight;
  SDL_Surface* video = SDL_SetVideoMode(w, h, direct ? ScreenDepth : ScaledDepth(), flags);
  if (!video) return false;
  display.video = video;
  display.view = CentredView(scale, video->w, video->h);
  if (direct && video->w == ScreenWidth && video->h == ScreenHeight) {
    // As the game always was: it draws straight into the video surface.
    FreeScaled();
    *display.court = video;
    return true;
  }
  // The scaled court outlives mode changes, so the game's pointer to it stays good.
  if (!MakeScaledCourt(video->format)) return false;
  display.colours.clear();
  if (!SameFormat(display.scaled->format, video->format)) {
    display.colours = ColourTable(display.scaled->format, video->format);
    if (display.colours.empty()) return false;
  }
  const bool bordered = video->w != ScreenWidth * scale || video->h != ScreenHeight * scale;
  display.clearFrames = bordered ? ((video->flags & SDL_DOUBLEBUF) ? 2 : 1) : 0;
  *display.court = display.scaled;
  return true;
}

// Shows `next`, or when SDL refuses it, what was shown before, or at last the 640x480 window.
bool ChangeTo(const DisplayChoice& next) {
  if (!display.court) return false;
  if (!SetMode(next)) {
    if (!SetMode(display.choice) && SetMode(DisplayChoice{})) display.choice = DisplayChoice{};
    return false;
  }
  display.choice = next;
  RememberWindow(next.scale, next.fullScreen);
  return true;
}

}  // namespace

int OpenDisplay(SDL_Surface** court, const DisplayChoice& choice) {
  if (!SDL_GetVideoSurface()) {
    // Only before the first mode does SDL tell the desktop's size rather than the window's.
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (info && info->current_w > 0 && info->current_h > 0)
      UseDesktopSize(info->current_w, info->current_h, info->vfmt ? info->vfmt->BitsPerPixel : 0);
  }
  display.court = court;
  DisplayChoice wanted = choice;
  wanted.scale = std::clamp(wanted.scale, 1, WindowScaleLimit());
  if (SetMode(wanted)) {
    display.choice = wanted;
    return 0;
  }
  display.choice = DisplayChoice{};
  if (SetMode(display.choice)) return 0;
  *court = nullptr;
  return 1;
}

int PresentCourt(SDL_Surface* court) {
  if (!display.scaled || court != display.scaled) return SDL_Flip(court);
  if (display.clearFrames > 0) {
    SDL_FillRect(display.video, nullptr, 0);
    --display.clearFrames;
  }
  ScaleCourt(display.scaled, display.video, display.view, display.colours.empty() ? nullptr : display.colours.data());
  return SDL_Flip(display.video);
}

void CloseDisplay() {
  if (display.court) *display.court = SDL_GetVideoSurface();
  ResetDisplay();
}

void ResetDisplay() {
  FreeScaled();
  display = Display{};
}

DisplayChoice CurrentDisplay() { return display.choice; }

CourtView CurrentView() { return display.scaled ? display.view : CourtView{}; }

bool ToggleFullScreen() {
  DisplayChoice next = display.choice;
  next.fullScreen = !next.fullScreen;
  return ChangeTo(next);
}

bool StepWindowScale() {
  if (display.choice.fullScreen) return false;
  DisplayChoice next = display.choice;
  next.scale = next.scale >= WindowScaleLimit() ? 1 : next.scale + 1;
  return next.scale != display.choice.scale && ChangeTo(next);
}

bool ScreenToCourt(int& x, int& y) { return ViewToCourt(CurrentView(), x, y); }

void UseDesktopSize(int w, int h, int depth) {
  display.desktopW = w;
  display.desktopH = h;
  display.desktopDepth = depth;
}

SDL_Surface* ConvertForCourt(SDL_Surface* loaded) {
  if (display.scaled && display.video && !SameFormat(display.scaled->format, display.video->format))
    return SDL_ConvertSurface(loaded, display.scaled->format, SDL_SWSURFACE);
  return SDL_DisplayFormat(loaded);
}

#else

// The handheld's screen and the browser's canvas show the picture as it is.
int OpenDisplay(SDL_Surface** court, const DisplayChoice&) {
  *court = SetGameVideoMode();
  return *court ? 0 : 1;
}

int PresentCourt(SDL_Surface* court) { return SDL_Flip(court); }

void CloseDisplay() {}

void ResetDisplay() {}

DisplayChoice CurrentDisplay() { return {}; }

CourtView CurrentView() { return {}; }

bool ToggleFullScreen() { return false; }

bool StepWindowScale() { return false; }

bool ScreenToCourt(int& x, int& y) { return ViewToCourt(CourtView{}, x, y); }

void UseDesktopSize(int, int, int) {}

SDL_Surface* ConvertForCourt(SDL_Surface* loaded) { return SDL_DisplayFormat(loaded); }

#endif
