// A match state as bytes, the same on every machine, and the hash two runs compare.
#pragma once
#include <cstddef>
#include <cstdint>

#include "court/match_state.h"

// Bumped whenever a field is added, removed or reordered.
constexpr uint16_t StateEncodingVersion = 1;
// The version (2 bytes) then every field of MatchState, 4 bytes each, little-endian.
constexpr size_t EncodedStateSize = 2 + 45 * 4;

// Writes EncodedStateSize bytes.
void EncodeState(const MatchState& match, uint8_t* out);
// Reads bytes that EncodeState wrote. False, with `match` untouched, when the size or the
// version is wrong or a field holds a value the game cannot reach or step safely.
bool DecodeState(const uint8_t* bytes, size_t size, MatchState& match);
// Whether a state is one the game can step (what DecodeState checks).
bool StateIsValid(const MatchState& match);
// 64-bit FNV-1a of the encoding, over every field but ball.spin (drawing only: the
// ball's turning speed comes from the C library's cosf, which machines may round apart).
uint64_t HashState(const MatchState& match);
