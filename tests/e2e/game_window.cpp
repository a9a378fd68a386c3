// The game's window as a user meets it: found on the screen, looked at, typed into, closed.
#include "game_window.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

// A capture may race with the window going away: such errors are not fatal here.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Xlib's default handler ends the process on a protocol error. The handler is one per process, not
// per display, so each guard puts back the one it found.
struct ErrorsIgnored {
  explicit ErrorsIgnored(Display* d) : display(d), previous(XSetErrorHandler(IgnoreErrors)) {}
  ~ErrorsIgnored() {
    // Requests without a reply report errors late. Waiting for the server here brings those errors
    // in while they are still ignored; swapping these two lines would hand them to the previous
    // handler.
    XSync(display, False);
    XSetErrorHandler(previous);
  }
  Display* display;
  int (*previous)(Display*, XErrorEvent*);
};

// Scales one colour field to 0..255. With mask 0xf800 the shift is 11 and the maximum 31, so a
// field of 16 gives 16 * 255 / 31 = 131. The mask's bits must be contiguous.
int Channel(unsigned long pixel, unsigned long mask) {
  // Without a set bit the loop below would find no end.
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const unsigned long max = mask >> shift;
  return static_cast<int>(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

Window FindTopWindow(Display* display) {
  ErrorsIgnored guard(display);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes a;
    // A window may vanish after the query; its attributes then cannot be read and it is passed
    // over. Override-redirect windows are pop-ups and the like, not a program's main window.
    if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && !a.override_redirect)
      found = children[i];
  }
  if (children) XFree(children);
  return found;
}

std::string WindowCaption(Display* display, Window window) {
  ErrorsIgnored guard(display);
  // Read whatever encoding the title was set in; "Parvona" is plain ASCII in all of them.
  XTextProperty name = {};
  std::string caption;
  // Format 8 means bytes, and nitems gives their count. A missing title yields an empty string.
  if (XGetWMName(display, window, &name) && name.value && name.format == 8)
    caption.assign(reinterpret_cast<const char*>(name.value), name.nitems);
  if (name.value) XFree(name.value);
  return caption;
}

bool WindowSize(Display* display, Window window, int* w, int* h) {
  ErrorsIgnored guard(display);
  XWindowAttributes a;
  // On failure the outputs stay as they were, so WaitForWindowSize can still report the last size
  // it saw.
  if (!XGetWindowAttributes(display, window, &a)) return false;
  *w = a.width;
  *h = a.height;
  return true;
}

Picture CaptureWindow(Display* display, Window window) {
  ErrorsIgnored guard(display);
  Picture picture;
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable) return picture;
  // If the window shrinks after its size was read, the request fails and the picture stays empty,
  // so a polling caller simply tries again.
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                            AllPlanes, ZPixmap);
  if (!image) return picture;
  picture.w = a.width;
  picture.h = a.height;
  picture.pixels.reserve(static_cast<size_t>(a.width * a.height));
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      // Pixels go in row by row, the order CountCourt relies on when it compares pictures by
      // index. The masks come from the image, so the screen's depth need not be known.
      picture.pixels.push_back({static_cast<uint8_t>(Channel(p, image->red_mask)),
                                static_cast<uint8_t>(Channel(p, image->green_mask)),
                                static_cast<uint8_t>(Channel(p, image->blue_mask))});
    }
  XDestroyImage(image);
  return picture;
}

// An image of the root window includes the windows shown on top of it.
Picture CaptureScreen(Display* display) { return CaptureWindow(display, DefaultRootWindow(display)); }

void FocusWindow(Display* display, Window window) {
  ErrorsIgnored guard(display);
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, window, &a)) return;
  // The pointer goes to the middle of the window as well, so if the focus is ever reverted to the
  // pointer's window, it is the one found there.
  XWarpPointer(display, None, window, 0, 0, 0, 0, a.width / 2, a.height / 2);
  XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
}

void SendKey(Display* display, unsigned long keysym, bool press) {
  const KeyCode code = XKeysymToKeycode(display, keysym);
  // XTest events go where real typing would, to the focused window, so FocusWindow comes first. No
  // modifier is pressed along with the key.
  XTestFakeKeyEvent(display, code, press ? True : False, CurrentTime);
  XSync(display, False);
}

void SendCloseRequest(Display* display, Window window) {
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window, whatever events
  // it selected. The game itself then decides how to close.
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
}
