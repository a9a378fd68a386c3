// What parvona-check says about a file: what it is, and why the game refuses it, with the fix.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/bmp_convert.h"
#include "formats/wav_convert.h"

// "640x480, 24-bit" and what the game does with it ("used as is", ...).
std::string DescribeBitmap(const PreparedBitmap& p);
std::string DescribeSound(const PreparedSound& p, SoundTarget target);

// The reason and the fix, in a sentence; bytes are the whole file.
std::string BitmapRefusal(const PreparedBitmap& p, const std::uint8_t* bytes, std::size_t size);
std::string SoundRefusal(const PreparedSound& p, const std::uint8_t* bytes, std::size_t size, SoundTarget target);

// printf into a string, for the sentences.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "JPEG data", "an Ogg Vorbis sound", ...; empty when the start of the file says nothing.
std::string KindOfData(const std::uint8_t* bytes, std::size_t size);
