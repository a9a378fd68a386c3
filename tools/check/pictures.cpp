// What the game needs of a picture beyond loading it: strip frames, sizes, the see-through colour.
#include "pictures.h"

#include <cstring>

#include "words.h"

namespace {

struct StripRule {
  int frames;         // k, as the drawing passes it
  int width, height;  // the frame size the game places (0: any)
};

// A strip holds its frames side by side, so these figures also fix the size the fix commands ask
// for: the ball 24 * 50 = 1200 px wide and 50 high, a character 10 * 86 = 860 px wide and 107
// high.
StripRule RuleFor(PictureRole role) {
  switch (role) {
    case PictureRole::Ball:
      return {24, 50, 50};
    case PictureRole::Character:
      return {10, 86, 107};
    // In practice this is Digits, since CheckPicture sends Background elsewhere. The zero sizes
    // are not compared with anything; CheckStrip tests digit width against 35 px on its own.
    default:
      return {10, 0, 0};
  }
}

// Pixels of frame n that match the colour key.
long SeeThroughPixels(SDL_Surface* s, int n, int fw) {
  // Pixels are compared as raw values in the surface's own format, so the depth must come from the
  // surface. The lock must be held before pixels is read, and released on the way out.
  const int bpp = s->format->BytesPerPixel;
  long count = 0;
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    // Rows are pitch bytes apart, which can be more than w * bpp when rows are padded.
    const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    for (int x = n * fw; x < (n + 1) * fw; ++x) {
      // Starts at zero because memcpy fills only bpp bytes; with 2 bytes a pixel, leftovers in the
      // other two would spoil the comparison with the key.
      Uint32 pixel = 0;
      std::memcpy(&pixel, row + x * bpp, static_cast<std::size_t>(bpp));
      count += pixel == s->format->colorkey;
    }
  }
  SDL_UnlockSurface(s);
  return count;
}

// The ImageMagick command that makes the fix, as a 24-bit BMP the game reads as it is.
std::string Convert(const std::string& options) {
  return "convert in.bmp " + options + " -type truecolor BMP3:out.bmp";
}

PictureReport CheckBackground(SDL_Surface* s, const char* name) {
  PictureReport r;
  // A larger picture is cropped by the screen and gets no note, so the caller still counts it as
  // shown as meant. Either side being too short leads to the note below.
  if (s->w >= 640 && s->h >= 480) {
    r.summary =
        Format("%s, %s", name,
               s->w == 640 && s->h == 480 ? "fills the 640x480 screen" : "its top-left 640x480 fills the screen");
    return r;
  }
  r.summary = Format("%s, smaller than the 640x480 screen", name);
  r.notes.push_back(
      Format("only its %dx%d top-left area is redrawn each frame: the rest of the screen stays black and "
             "the ball and players leave trails there; make it at least 640x480: %s",
             s->w, s->h, Convert("-resize '640x480!'").c_str()));
  return r;
}

// The notes are independent, so one strip can collect several; CheckBitmapFile takes an empty list
// to mean the picture shows as meant.
PictureReport CheckStrip(SDL_Surface* s, PictureRole role, const char* name) {
  const StripRule rule = RuleFor(role);
  PictureReport r;
  // Integer division rounds down, so frames * fw never passes the picture's width and the pixel
  // scan stays inside each row. A 1210 px ball strip gives fw = 50 with 10 columns left over.
  const int fw = s->w / rule.frames;
  // Happens when the strip has fewer columns than frames. Returning here keeps the later notes
  // from suggesting a crop to zero width.
  if (fw == 0) {
    r.summary = Format("%s: %d frames of 0 px", name, rule.frames);
    r.notes.push_back(
        Format("%d px wide holds no whole frame of the %d the game draws, so nothing is drawn; "
               "put %d frames side by side",
               s->w, rule.frames, rule.frames));
    return r;
  }
  std::string missing;
  int withKey = 0;
  for (int n = 0; n < rule.frames; ++n) {
    // One matching pixel is enough for a frame to count as having a see-through part; how much of
    // it is magenta is not judged.
    if (SeeThroughPixels(s, n, fw) > 0) {
      ++withKey;
    } else {
      missing += (missing.empty() ? "" : ", ") + std::to_string(n);
    }
  }
  r.summary = Format("%s: %d frames of %dx%d, %s", name, rule.frames, fw, s->h,
                     withKey == rule.frames ? "see-through magenta in every frame"
                     : withKey == 0         ? "no see-through magenta"
                                            : "see-through magenta in some frames");
  if (s->w % rule.frames != 0)
    r.notes.push_back(
        Format("%d px is not a whole number of %d frames: each frame is %d px wide and the last %d columns "
               "are never shown; make it %d x %d = %d px wide: %s",
               s->w, rule.frames, fw, s->w % rule.frames, rule.frames, fw, rule.frames * fw,
               Convert(Format("-crop %dx%d+0+0 +repage", rule.frames * fw, s->h)).c_str()));
  if (withKey == 0) {
    // The top-left corner is most likely the frames' background (after a hue shift, say).
    Uint8 red = 0, green = 0, blue = 0;
    SDL_LockSurface(s);
    Uint32 corner = 0;
    // Copies the first pixel of the first row in the surface's format; SDL_GetRGB then turns it
    // into the 8-bit channels the command prints in hex. Conversion to a 16-bit screen can shift a
    // colour slightly, and the command's 4% fuzz also matches near shades.
    std::memcpy(&corner, s->pixels, s->format->BytesPerPixel);
    SDL_UnlockSurface(s);
    SDL_GetRGB(corner, s->format, &red, &green, &blue);
    r.notes.push_back(
        "no pixel is magenta (255, 0, 255), the colour the game does not draw, so every frame shows as a solid box; "
        "paint the background of each frame magenta (if it is the colour of the top-left corner: " +
        Convert(Format("-fuzz 4%% -fill magenta -opaque '#%02x%02x%02x'", red, green, blue)) + ")");
  } else if (withKey < rule.frames) {
    r.notes.push_back("frame " + missing + (missing.find(',') == std::string::npos ? " has" : " have") +
                      " no magenta (255, 0, 255) pixel and show as solid boxes; paint their background magenta");
  }
  if (role == PictureRole::Ball && (fw != rule.width || s->h != rule.height))
    r.notes.push_back(
        Format("frames of %dx%d: the game draws a frame's top-left corner 25 px left of and above the "
               "ball's centre, and the court plays a ball 50 px across; draw 50x50 frames: %s",
               fw, s->h, Convert(Format("-resize '%dx%d!'", rule.frames * rule.width, rule.height)).c_str()));
  if (role == PictureRole::Character && (fw != rule.width || s->h != rule.height))
    r.notes.push_back(
        Format("frames of %dx%d: the game draws a frame's top-left corner 43 px left of and 107 px "
               "above the player's feet, and the court plays a player 86 px wide; draw 86x107 frames "
               "with the feet on the bottom row: %s",
               fw, s->h, Convert(Format("-resize '%dx%d!'", rule.frames * rule.width, rule.height)).c_str()));
  // Only digits wider than the 35 px step collide: a 400 px strip has 40 px digits, which overlap
  // by 5 px, while narrower ones merely leave a gap.
  if (role == PictureRole::Digits && fw > 35)
    r.notes.push_back(
        Format("digits %d px wide: the units digit is drawn 35 px right of the tens, so they overlap by "
               "%d px; make each digit at most 35 px wide (a strip of at most 350 px): %s",
               fw, fw - 35, Convert(Format("-resize '350x%d!'", s->h)).c_str()));
  return r;
}

}  // namespace

// The surface stays the caller's, which frees it once the report is made; the report keeps its own
// strings and no pointer into the picture.
PictureReport CheckPicture(SDL_Surface* picture, PictureRole role, const char* name) {
  return role == PictureRole::Background ? CheckBackground(picture, name) : CheckStrip(picture, role, name);
}
