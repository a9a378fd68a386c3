// Online play's status line on the court, in its own font (data/online/status-font.bmp).
#pragma once
#include <SDL.h>

#include <string>

constexpr const char* CourtStatusFontPath = "data/online/status-font.bmp";

class CourtStatus {
 public:
  CourtStatus() = default;
  ~CourtStatus();
  CourtStatus(const CourtStatus&) = delete;
  CourtStatus& operator=(const CourtStatus&) = delete;

  // False when the font did not load; Draw then draws nothing.
  bool Load(const char* path = CourtStatusFontPath);
  // The text centred at the foot of the court on a dark band; what does not fit is cut.
  void Draw(SDL_Surface* screen, const std::string& text) const;
  // The text's glyphs with their top left at (x, y), with no band; what leaves the screen is cut.
  void DrawText(SDL_Surface* screen, int x, int y, const std::string& text) const;
  static constexpr int GlyphWidth = 12, GlyphHeight = 16;

 private:
  SDL_Surface* font_ = nullptr;
};
