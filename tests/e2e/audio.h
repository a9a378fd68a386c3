// Sound for the end-to-end tests: the game's effects as the mixer holds them, and what the disk driver wrote.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A WAV of data/ converted to the game's output format (22050 Hz, signed
// 16-bit, mono), as the mixer converts it on loading; empty when unreadable.
std::vector<int16_t> LoadEffect(const std::string& path);

// The samples in a disk-driver file so far (only whole samples).
std::vector<int16_t> ReadSamples(const std::string& path);

// An effect as the mixer plays it at a channel volume (0..128).
std::vector<int16_t> AtVolume(const std::vector<int16_t>& effect, int volume);

// Largest magnitude in [from, to).
int Peak(const std::vector<int16_t>& samples, size_t from, size_t to);

// Index of the first non-zero sample at or after from (samples.size() if none).
size_t FirstSound(const std::vector<int16_t>& samples, size_t from);

// The gain g that makes g * effect closest to the samples starting at `at`
// (least squares over the effect's length).
double GainAt(const std::vector<int16_t>& samples, size_t at, const std::vector<int16_t>& effect);
