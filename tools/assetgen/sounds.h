// The game's six sound effects, synthesised, and their WAV file form.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int kSampleRate = 22050;

using Samples = std::vector<std::int16_t>;

Samples MakeBlip();            // data/andar.wav: the mode switch
Samples MakeFallingTwoNote();  // data/fallo.wav: a point scored
Samples MakeWhistle();         // data/fintiempo.wav: the match is over
Samples MakeThump();           // data/cabezazo.wav: a header
Samples MakeBuzzer();          // data/fallo2.wav: a fault
Samples MakeJingle();          // data/comienzo.wav: the game starts

// Mono 16-bit PCM at kSampleRate; false when the file cannot be written.
bool WriteWav(const std::string& path, const Samples& samples);
