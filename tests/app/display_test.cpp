// The desktop window's keys and the scaled picture, on SDL's dummy video: the window's sizes,
// full screen and back, Escape in full screen, the frame as NxN blocks, mouse points back on
// the court; and a headless run keeps no settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/buttons.h"
#include "app/events.h"
#include "app/frame.h"
#include "app/match.h"
#include "present/settings.h"
#include "present/video_mode.h"
#include "support/headless_game.h"
#include "support/sdl_events.h"

namespace {

SDL_Event Key(Uint8 type, SDLKey key, SDLMod mod = KMOD_NONE) {
  SDL_Event e = KeyEvent(type, key);
  e.key.keysym.mod = mod;
  return e;
}

class DisplayTest : public GameTest {
 protected:
  // A key's press and release as the event poll meets them; the inputs they gave.
  int Type(SDLKey key, SDLMod mod = KMOD_NONE) {
    GameInput inputs[2];
    int count = InputsForEvent(Key(SDL_KEYDOWN, key, mod), inputs);
    count += InputsForEvent(Key(SDL_KEYUP, key, mod), inputs);
    return count;
  }
  // What SDL shows and what the game draws on, with the game's own idea of it.
  void ExpectShown(int w, int h, bool fullScreen, const std::string& when) {
    SCOPED_TRACE(when);
    SDL_Surface* video = SDL_GetVideoSurface();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->w, w);
    EXPECT_EQ(video->h, h);
    EXPECT_EQ((video->flags & SDL_FULLSCREEN) != 0, fullScreen);
    EXPECT_EQ(CurrentDisplay().fullScreen, fullScreen);
    ASSERT_NE(ctx.screen, nullptr);
    EXPECT_EQ(ctx.screen->w, 640);
    EXPECT_EQ(ctx.screen->h, 480);
    EXPECT_EQ(ctx.screen->format->BitsPerPixel, 16);
    // At 1x in a window the game draws straight into SDL's surface, as it always did.
    EXPECT_EQ(ctx.screen == video, w == 640 && h == 480 && !fullScreen);
  }
  static Uint16 At(const SDL_Surface* s, int x, int y) {
    return reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
  }
};

TEST_F(DisplayTest, SizeKeyStepsAsFarAsTheDesktopAllows) {
  StartMatch();
  ExpectShown(640, 480, false, "start-up as ever");
  const struct {
    int desktopW, desktopH;
    std::vector<int> scales;  // after each press of F10, back to 1x at the end
  } cases[] = {
      {1920, 1440, {2, 3, 1}},
      {1920, 1080, {2, 1}},
      {1024, 768, {1}},
      {0, 0, {2, 3, 1}},  // a desktop SDL cannot tell: every size is offered
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("desktop " + std::to_string(c.desktopW) + "x" + std::to_string(c.desktopH));
    UseDesktopSize(c.desktopW, c.desktopH);
    for (int scale : c.scales) {
      EXPECT_EQ(Type(SDLK_F10), 0) << "the size key is the window's, not the game's";
      ExpectShown(640 * scale, 480 * scale, false, "F10 to " + std::to_string(scale) + "x");
      EXPECT_EQ(CurrentDisplay().scale, scale);
    }
  }
}

TEST_F(DisplayTest, FullScreenAndBackByEitherKey) {
  StartMatch();
  UseDesktopSize(1920, 1080);
  ASSERT_EQ(Type(SDLK_F10), 0);
  ExpectShown(1280, 960, false, "2x window");
  const struct {
    const char* name;
    SDLKey key;
    SDLMod mod;
  } toggles[] = {{"F11", SDLK_F11, KMOD_NONE}, {"Alt+Enter", SDLK_RETURN, KMOD_LALT}};
  for (const auto& t : toggles) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(Type(t.key, t.mod), 0);
    ExpectShown(1920, 1080, true, "full screen");
    const CourtView v = CurrentView();
    EXPECT_EQ(v.scale, 2);
    EXPECT_EQ(v.x, 320);
    EXPECT_EQ(v.y, 60);
    EXPECT_EQ(Type(SDLK_F10), 0);
    ExpectShown(1920, 1080, true, "the size key does nothing in full screen");
    EXPECT_EQ(Type(t.key, t.mod), 0);
    ExpectShown(1280, 960, false, "back to the window's own size");
  }
  EXPECT_EQ(Type(SDLK_RETURN), 0) << "Enter alone is no key of the game's";
  ExpectShown(1280, 960, false, "after Enter alone");
}

TEST_F(DisplayTest, EscapeLeavesFullScreenFirstThenQuits) {
  StartMatch();
  UseDesktopSize(1920, 1080);
  ASSERT_EQ(Type(SDLK_F11), 0);
  ExpectShown(1920, 1080, true, "full screen");
  SDL_Event escape = Key(SDL_KEYDOWN, SDLK_ESCAPE);
  ASSERT_EQ(SDL_PushEvent(&escape), 0);
  EXPECT_EQ(PollEvents(), Flow::GoOn);
  ExpectShown(640, 480, false, "the first Escape");
  SDL_Event release = Key(SDL_KEYUP, SDLK_ESCAPE);
  ASSERT_EQ(SDL_PushEvent(&release), 0);
  EXPECT_EQ(PollEvents(), Flow::GoOn);
  ASSERT_EQ(SDL_PushEvent(&escape), 0);
  EXPECT_EQ(PollEvents(), Flow::Quit) << "the second Escape quits";
}

TEST_F(DisplayTest, TheFrameIsShownAsSharpBlocksCentredOnBlack) {
  StartMatch();
  const struct {
    const char* name;
    int desktopW, desktopH;
    SDLKey key;
    int w, h, x, y, scale;
  } cases[] = {
      {"2x window", 1920, 1440, SDLK_F10, 1280, 960, 0, 0, 2},
      {"full screen 1920x1080", 1920, 1080, SDLK_F11, 1920, 1080, 320, 60, 2},
      {"full screen 1024x768", 1024, 768, SDLK_F11, 1024, 768, 192, 144, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UseDesktopSize(c.desktopW, c.desktopH);
    ASSERT_EQ(Type(c.key), 0);
    SDL_Surface* video = SDL_GetVideoSurface();
    ASSERT_EQ(video->w, c.w);
    // Stale pixels where the border goes, which the display must paint black.
    SDL_FillRect(video, nullptr, 0xFFFF);
    DrawFrame(ctx);
    int wrong = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const int cx = x - c.x, cy = y - c.y;
        const bool court = cx >= 0 && cy >= 0 && cx < 640 * c.scale && cy < 480 * c.scale;
        const Uint16 want = court ? At(ctx.screen, cx / c.scale, cy / c.scale) : 0;
        if (At(video, x, y) != want && wrong++ < 5)
          ADD_FAILURE() << "(" << x << ", " << y << ") holds " << At(video, x, y) << ", expected " << want;
      }
    EXPECT_EQ(wrong, 0);
    int x = c.x + 2 * c.scale + c.scale - 1, y = c.y + 3 * c.scale;
    EXPECT_TRUE(ScreenToCourt(x, y));
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 3);
    if (CurrentDisplay().fullScreen) Type(SDLK_F11);
    for (int i = 0; i < 3 && CurrentDisplay().scale != 1; ++i) Type(SDLK_F10);
    ExpectShown(640, 480, false, "back at 1x");
    x = 17, y = 29;
    EXPECT_TRUE(ScreenToCourt(x, y));
    EXPECT_EQ(x, 17);
    EXPECT_EQ(y, 29);
  }
}

// A 32-bit desktop gets a 32-bit screen when scaled, so SDL need not convert it at each flip;
// the game still draws in 16 bits, every bitmap loaded meanwhile too, and the picture has the
// colours SDL's own conversion gives.
TEST_F(DisplayTest, ADeeperDesktopShowsTheSame16BitCourt) {
  StartMatch();
  UseDesktopSize(1920, 1080, 32);
  ASSERT_EQ(Type(SDLK_F11), 0);
  SDL_Surface* video = SDL_GetVideoSurface();
  ASSERT_EQ(video->format->BitsPerPixel, 32);
  EXPECT_EQ(ctx.screen->format->BitsPerPixel, 16);
  ASSERT_EQ(NewMatch(ctx), 0);
  for (SDL_Surface* strip : {ctx.sprites.ball, ctx.sprites.player1, ctx.sprites.player2, ctx.sprites.digits})
    EXPECT_EQ(strip->format->BitsPerPixel, 16) << "bitmaps stay in the court's format";
  DrawFrame(ctx);
  SDL_Surface* sdls = SDL_ConvertSurface(ctx.screen, video->format, SDL_SWSURFACE);
  ASSERT_NE(sdls, nullptr);
  int wrong = 0;
  for (int y = 60; y < 1020; ++y)
    for (int x = 320; x < 1600; ++x) {
      const Uint32 got =
          reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(video->pixels) + y * video->pitch)[x];
      const Uint32 want = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(sdls->pixels) +
                                                          (y - 60) / 2 * sdls->pitch)[(x - 320) / 2];
      if (got != want && wrong++ < 5) ADD_FAILURE() << "(" << x << ", " << y << ") holds " << got << ", not " << want;
    }
  EXPECT_EQ(wrong, 0);
  SDL_FreeSurface(sdls);
  ASSERT_EQ(Type(SDLK_F11), 0);
  ExpectShown(640, 480, false, "back in the 640x480 window");
}

TEST_F(DisplayTest, AHeadlessRunNeitherReadsNorWritesSettings) {
  const char* home = std::getenv("XDG_CONFIG_HOME");
  ASSERT_NE(home, nullptr) << "every test keeps its settings in a folder of its own";
  const std::filesystem::path file = std::string(home) + "/parvona/settings";
  ASSERT_TRUE(WriteSettings(file.string(), ParseSettings("scale=2\nfullscreen=1\nvolume=0\n")));
  const std::string before = ReadFile(file.string());
  StartMatch();
  EXPECT_FALSE(SettingsKept());
  ExpectShown(640, 480, false, "start-up as ever");
  UseDesktopSize(1920, 1080);
  Type(SDLK_F10);
  Type(SDLK_F11);
  QueueButton(Button::VolumeUp, false);
  EXPECT_EQ(PollEvents(), Flow::GoOn);
  EXPECT_EQ(ReadFile(file.string()), before);
}

}  // namespace
