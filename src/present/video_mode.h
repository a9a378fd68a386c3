// The game's screen: 640x480 in 16 bits, double-buffered; on a desktop also a larger window or
// full screen, with the picture scaled by a whole number.
#pragma once
#include <SDL.h>

#include "present/court_scale.h"

// Sets the game's 640x480 video mode (SDL's video must be started); null when it cannot.
SDL_Surface* SetGameVideoMode();

// How the desktop's window shows the court: its size in a window (1 to 3 times 640x480), or
// full screen at the largest whole scale that fits. The handheld and the browser always show
// the picture as it is.
struct DisplayChoice {
  int scale = 1;
  bool fullScreen = false;
};

// Opens the display as chosen (falling back to the 640x480 window when that cannot be set)
// and keeps *court pointing at the 640x480 surface the game draws on: SDL's video surface
// itself in a 640x480 window, else a surface of the same format that PresentCourt scales
// onto the screen. Every later change of the display rewrites *court. 0 on success, 1 when
// not even the 640x480 window could be set. SDL's video must be started.
int OpenDisplay(SDL_Surface** court, const DisplayChoice& choice);
// Shows what was drawn on the court: scaled and centred onto the screen when the display is
// scaled, then flipped. Another surface is just flipped. SDL_Flip's result.
int PresentCourt(SDL_Surface* court);
// Frees the scaled court; *court then points at SDL's video surface, which SDL_Quit frees.
void CloseDisplay();

// What is shown now: the window's scale (kept while full screen) and whether full screen.
DisplayChoice CurrentDisplay();
// The scale and place of the court on the screen now.
CourtView CurrentView();
// Full screen on or off; the window's size steps 1x, 2x, 3x as far as the desktop allows,
// then back to 1x (in a window only). False when nothing changed. Each change is remembered
// in the settings.
bool ToggleFullScreen();
bool StepWindowScale();

// A point of the screen (a mouse event's x and y) as the court's own pixel: the same point at
// 1x, else back through the scale and the centring; a point beside the court goes to its
// nearest edge. False when it was off the court.
bool ScreenToCourt(int& x, int& y);

// The desktop's size, which limits the window and sets the full screen's size, and its depth
// in bits per pixel; SDL tells them before the first video mode (0 x 0: unknown, when the
// window is not limited and full screen shows the picture as it is). Tests pretend one.
void UseDesktopSize(int w, int h, int depth = 0);
// A loaded bitmap in the format the game draws in: SDL_DisplayFormat's, or the court's own
// 16 bits while a deeper screen shows it scaled. Null when SDL could not convert it.
SDL_Surface* ConvertForCourt(SDL_Surface* loaded);
// A fresh process's display: the scaled court freed, the choice and the desktop forgotten.
void ResetDisplay();
