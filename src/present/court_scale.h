// The 640x480 court on a larger screen: a whole-number scale, centred, each pixel an NxN block.
#pragma once
#include <SDL.h>

#include <vector>

// Where the court lands on the screen: its top-left corner and its factor.
struct CourtView {
  int x = 0;
  int y = 0;
  int scale = 1;
};

// The largest whole factor at which the court fits a w x h screen; at least 1, so that
// a screen smaller than the court still shows it (clipped by SDL's mode, as ever).
int LargestScale(int w, int h);
// The court at `scale`, centred on a w x h screen (offsets may be negative when it does not fit).
CourtView CentredView(int scale, int w, int h);
// A point of the screen as the court's own pixel: whole blocks back to one pixel; points
// on the border beside the court go to its nearest edge. False when the point was off the court.
bool ViewToCourt(const CourtView& view, int& x, int& y);
// What each of the 65536 values of a 16-bit court is on a 32-bit screen, as SDL's own blit
// converts it (so the scaled picture has the very colours SDL shows at 1x). Empty when SDL
// cannot make it.
std::vector<Uint32> ColourTable(SDL_PixelFormat* court, SDL_PixelFormat* screen);
// Copies `court` onto `screen` at the view, each pixel an NxN block (nearest neighbour); only
// the blocks wholly on the screen. Same pixel formats; or a 16-bit court on a 32-bit screen
// through `colours` (ColourTable's).
void ScaleCourt(SDL_Surface* court, SDL_Surface* screen, const CourtView& view, const Uint32* colours = nullptr);
