// The pictures of a match's four objects: ball, player 1, player 2 and the score digits.
#pragma once
#include <SDL.h>

struct MatchSprites {
  SDL_Surface* ball = nullptr;     // 24 frames
  SDL_Surface* player1 = nullptr;  // 10 frames each
  SDL_Surface* player2 = nullptr;
  SDL_Surface* digits = nullptr;  // frames 0..9 are the digits
};

// Loads a new match's pictures from data/ in the order NewMatch makes its objects,
// stopping at the first that does not load. Returns how many loaded (0..4); those
// are in `fresh`, the rest null.
int LoadMatchSprites(MatchSprites& fresh);
// Puts the first `made` pictures of `fresh` in place, freeing those they replace.
void ReplaceMatchSprites(MatchSprites& sprites, const MatchSprites& fresh, int made);
void FreeMatchSprites(MatchSprites& sprites);
