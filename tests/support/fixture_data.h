// Stand-in artwork for tests: the game's six bitmaps in their real sizes.
#pragma once
#include <string>

// Writes DIR/data/{fondoA,fondoB,pelota,personaje_1,personaje_2,fuente}.bmp,
// creating DIR/data as needed. True when every file was written.
bool WriteFixtureData(const std::string& dir);
