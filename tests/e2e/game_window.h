// The game's window as a user meets it: found on the screen, looked at, typed into, closed.
#pragma once
#include <X11/Xlib.h>

#include <string>

#include "picture.h"

// The one mapped top-level window on the private server (0 when none yet).
Window FindTopWindow(Display* display);

std::string WindowCaption(Display* display, Window window);
// Width and height; false when the window is gone.
bool WindowSize(Display* display, Window window, int* w, int* h);

// The window's content as shown on the screen; empty when it cannot be read.
Picture CaptureWindow(Display* display, Window window);
// The whole screen as shown (a full-screen game, whatever windows it is made of).
Picture CaptureScreen(Display* display);

// Gives the window the keyboard, as clicking into it would.
void FocusWindow(Display* display, Window window);

// A real key press or release (XTest), as typed on the keyboard; keysym as in X11/keysym.h.
void SendKey(Display* display, unsigned long keysym, bool press);

// What a window manager's close button sends: WM_PROTOCOLS / WM_DELETE_WINDOW.
void SendCloseRequest(Display* display, Window window);
