// What the game needs of a picture beyond loading it: strip frames, sizes, the see-through colour.
#include "pictures.h"

#include <cstring>

#include "words.h"

namespace {

// Pixels of frame n that match the colour key.
long SeeThroughPixels(SDL_Surface* s, int n, int fw) {
  const int bpp = s->format->BytesPerPixel;
  long count = 0;
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    for (int x = n * fw; x < (n + 1) * fw; ++x) {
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
  const int w = ScreenWidth, h = ScreenHeight;
  if (s->w >= w && s->h >= h) {
    r.summary = Format("%s, %s", name,
                       s->w == w && s->h == h ? Format("fills the %dx%d screen", w, h).c_str()
                                              : Format("its top-left %dx%d fills the screen", w, h).c_str());
    return r;
  }
  r.summary = Format("%s, smaller than the %dx%d screen", name, w, h);
  r.notes.push_back(
      Format("only its %dx%d top-left area is redrawn each frame: the rest of the screen stays black and "
             "the ball and players leave trails there; make it at least %dx%d: %s",
             s->w, s->h, w, h, Convert(Format("-resize '%dx%d!'", w, h)).c_str()));
  return r;
}

PictureReport CheckStrip(SDL_Surface* s, const SpriteStrip& rule, const char* name) {
  PictureReport r;
  const int fw = s->w / rule.frames;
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
  const std::string resize = Convert(Format("-resize '%dx%d!'", rule.frames * rule.artWidth, rule.artHeight));
  const bool artSize = fw == rule.artWidth && s->h == rule.artHeight;
  if (rule.from == Anchor::Centre && !artSize)
    r.notes.push_back(
        Format("frames of %dx%d: the game draws a frame's top-left corner %d px left of and above the "
               "ball's centre, and the court plays a ball %d px across; draw %dx%d frames: %s",
               fw, s->h, rule.anchorX, rule.artWidth, rule.artWidth, rule.artHeight, resize.c_str()));
  if (rule.from == Anchor::Feet && !artSize)
    r.notes.push_back(
        Format("frames of %dx%d: the game draws a frame's top-left corner %d px left of and %d px "
               "above the player's feet, and the court plays a player %d px wide; draw %dx%d frames "
               "with the feet on the bottom row: %s",
               fw, s->h, rule.anchorX, rule.anchorY, rule.artWidth, rule.artWidth, rule.artHeight, resize.c_str()));
  if (rule.from == Anchor::Scoreboard && fw > DigitAdvance)
    r.notes.push_back(
        Format("digits %d px wide: the units digit is drawn %d px right of the tens, so they overlap "
               "by %d px; make each digit at most %d px wide (a strip of at most %d px): %s",
               fw, DigitAdvance, fw - DigitAdvance, DigitAdvance, rule.frames * DigitAdvance,
               Convert(Format("-resize '%dx%d!'", rule.frames * DigitAdvance, s->h)).c_str()));
  return r;
}

}  // namespace

PictureReport CheckPicture(SDL_Surface* picture, const SpriteStrip* strip, const char* name) {
  return strip ? CheckStrip(picture, *strip, name) : CheckBackground(picture, name);
}
