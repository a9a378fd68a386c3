// The twelve files the game reads from data/, relative to its working directory.
#include "present/data_files.h"

namespace {

const char* const paths[DataFileCount] = {
    "data/fondoA.bmp",      "data/fondoB.bmp",   "data/pelota.bmp", "data/personaje_1.bmp",
    "data/personaje_2.bmp", "data/fuente.bmp",   "data/andar.wav",  "data/fallo.wav",
    "data/fintiempo.wav",   "data/cabezazo.wav", "data/fallo2.wav", "data/comienzo.wav",
};

}  // namespace

const char* DataFilePath(DataFile file) { return paths[static_cast<int>(file)]; }
