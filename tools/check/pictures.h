// What the game needs of a picture beyond loading it: strip frames, sizes, the see-through colour.
#pragma once
#include <SDL.h>

#include <string>
#include <vector>

#include "assets/sprite_strips.h"

struct PictureReport {
  std::string summary;             // "the ball: 24 frames of 50x50, see-through magenta in every frame"
  std::vector<std::string> notes;  // each a problem and its fix
};

// Looks at a picture as the game loaded it (converted, colour-keyed for strips);
// strip is null for a court; name says what it shows ("the ball").
PictureReport CheckPicture(SDL_Surface* picture, const SpriteStrip* strip, const char* name);
