// The real game binary's start-up and exit: statuses, silence, the missing files that matter.
#include <gtest/gtest.h>

#include "support/headless_game.h"

namespace {

struct StartCase {
  const char* missing;  // a data file taken away, or null
  const char* videoDriver;
  int status;  // 0: still running when told to quit
};

TEST(StartupTest, ExitStatusesAndSilence) {
  const StartCase cases[] = {
      {nullptr, "dummy", 0},        {"fondoB.bmp", "dummy", 0},      {"fondoA.bmp", "dummy", 1},
      {"pelota.bmp", "dummy", 1},   {"personaje_2.bmp", "dummy", 1}, {"fuente.bmp", "dummy", 1},
      {"comienzo.wav", "dummy", 0}, {nullptr, "no-such-driver", 1},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(std::string(c.missing ? c.missing : "nothing missing") + ", video " + c.videoDriver);
    DataDir data;
    if (c.missing) data.remove(c.missing);
    // A game that started runs until SDL turns SIGTERM into a quit event.
    const RunResult r =
        RunUntilSecondThread({PARVONA_GAME_BINARY}, data.path(),
                             {std::string("SDL_VIDEODRIVER=") + c.videoDriver, "SDL_AUDIODRIVER=dummy"}, 200);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.output, "") << "the game prints nothing";
  }
}

// SDL's ALSA driver with no card to open (AUDIODEV names a tenth card): ALSA's
// complaints stay unprinted, and the game runs silently.
TEST(StartupTest, NoSoundCardPrintsNothing) {
  DataDir data;
  const RunResult r = RunProgram({PARVONA_GAME_BINARY}, data.path(),
                                 {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=alsa", "AUDIODEV=hw:9"}, 2000);
  EXPECT_EQ(r.status, 0) << "still running when told to quit";
  EXPECT_EQ(r.output, "") << "the game prints nothing";
}

}  // namespace
