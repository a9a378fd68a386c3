// Online play's status line on the court, in its own font (data/online/status-font.bmp).
#include "online/court_status.h"

#include <algorithm>

#include "present/bitmap.h"

namespace {

// Draws a line of text from a bitmap strip that holds 95 glyphs side by side, starting at
// character 32. Load has to succeed before anything appears, as Draw and DrawText both read the
// one surface the object owns. Draw cuts and centres the text and fills the band first, then
// DrawText lays the glyphs over it.
constexpr int FirstChar = 32, CharCount = 95;
constexpr int GlyphWidth = CourtStatus::GlyphWidth, GlyphHeight = CourtStatus::GlyphHeight;
constexpr int Bottom = 480 - 6;

}  // namespace

CourtStatus::~CourtStatus() {
  if (font_) SDL_FreeSurface(font_);
}

bool CourtStatus::Load(const char* path) {
  SDL_Surface* font = LoadBitmap(path, 1);
  // A file of another shape would draw pieces of the wrong glyphs.
  if (font && (font->w != GlyphWidth * CharCount || font->h != GlyphHeight)) {
    SDL_FreeSurface(font);
    font = nullptr;
  }
  // The old font goes even when the new one failed, so a failed reload leaves none.
  if (font_) SDL_FreeSurface(font_);
  font_ = font;
  return font_ != nullptr;
}

void CourtStatus::Draw(SDL_Surface* screen, const std::string& text) const {
  if (!font_ || !screen || text.empty()) return;
  // Four pixels stay free on each side for the band: a 640-pixel screen fits 632 / 12 = 52
  // characters, starting at x = 8.
  const int fits = (screen->w - 8) / GlyphWidth;
  const int count = std::min(static_cast<int>(text.size()), fits);
  const int x0 = (screen->w - count * GlyphWidth) / 2;
  const int y0 = Bottom - GlyphHeight;
  SDL_Rect band{static_cast<Sint16>(x0 - 4), static_cast<Sint16>(y0 - 2), static_cast<Uint16>(count * GlyphWidth + 8),
                static_cast<Uint16>(GlyphHeight + 4)};
  SDL_FillRect(screen, &band, SDL_MapRGB(screen->format, 16, 16, 32));
  DrawText(screen, x0, y0, text.substr(0, static_cast<size_t>(count)));
}

void CourtStatus::DrawText(SDL_Surface* screen, int x, int y, const std::string& text) const {
  if (!font_ || !screen) return;
  for (size_t i = 0; i < text.size() && x + static_cast<int>(i) * GlyphWidth < screen->w; ++i) {
    int c = static_cast<unsigned char>(text[i]) - FirstChar;
    // Bytes outside 32 to 126 show as '?', so a two-byte UTF-8 letter gives two.
    if (c < 0 || c >= CharCount) c = '?' - FirstChar;
    SDL_Rect from{static_cast<Sint16>(c * GlyphWidth), 0, GlyphWidth, GlyphHeight};
    SDL_Rect to{static_cast<Sint16>(x + static_cast<int>(i) * GlyphWidth), static_cast<Sint16>(y), 0, 0};
    SDL_BlitSurface(font_, &from, screen, &to);
  }
}
