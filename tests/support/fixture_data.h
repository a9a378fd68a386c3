// Stand-in artwork for tests: the game's bitmaps in their real sizes.
#pragma once
#include <string>

// Writes every court and strip of src/assets/sprite_strips.h into DIR/data,
// creating DIR/data as needed. True when every file was written.
bool WriteFixtureData(const std::string& dir);
