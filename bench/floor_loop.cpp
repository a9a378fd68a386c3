// The bare floor of a frame on the desktop: the game's window doing only a
// full-screen background blit and a flip, 100 times a second.
#include <SDL.h>

#include <cstdlib>

int main(int argc, char** argv) {
  // Optional: how many frames to draw (0 or absent: until the window closes).
  const long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Surface* screen = SDL_SetVideoMode(640, 480, 16, SDL_HWSURFACE | SDL_DOUBLEBUF);
  if (!screen) return 1;
  SDL_WM_SetCaption("Parvona floor", nullptr);
  SDL_Surface* loaded = SDL_LoadBMP("data/fondoA.bmp");
  if (!loaded) return 1;
  SDL_Surface* background = SDL_DisplayFormat(loaded);
  SDL_FreeSurface(loaded);
  Uint32 next = SDL_GetTicks();
  bool running = true;
  for (long frame = 0; running && (frames == 0 || frame < frames); ++frame) {
    SDL_Event event;
    while (SDL_PollEvent(&event))
      if (event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE)) running = false;
    SDL_BlitSurface(background, nullptr, screen, nullptr);
    SDL_Flip(screen);
    next += 10;
    const Sint32 ahead = static_cast<Sint32>(next - SDL_GetTicks());
    if (ahead > 0) SDL_Delay(static_cast<Uint32>(ahead));
  }
  SDL_FreeSurface(background);
  SDL_Quit();
  return 0;
}
