// The twelve files the game reads from data/, relative to its working directory.
#pragma once

enum class DataFile : int {
  FondoA,  // VsCpu court
  FondoB,  // TwoPlayer court
  Pelota,  // ball, 24 frames
  Personaje1,
  Personaje2,  // players, 10 frames each
  Fuente,      // digits 0..9
  Andar,       // the sounds, in SoundId order
  Fallo,
  Fintiempo,
  Cabezazo,
  Fallo2,
  Comienzo,
};

constexpr int DataFileCount = 12;
constexpr int BitmapFileCount = 6;  // the first six are bitmaps, the rest sounds

// "data/fondoA.bmp" and so on.
const char* DataFilePath(DataFile file);
