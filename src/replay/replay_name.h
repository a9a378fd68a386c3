// A replay's name on its server: what the room's Start carries and what /replays/NAME serves.
#pragma once
#include <cstddef>
#include <string>

// 128 random bits in base32 (A-Z, 2-7, no padding): nobody finds a replay they were not given.
constexpr size_t ReplayNameLength = 26;

// Exactly ReplayNameLength of A-Z2-7, optionally after one character of the room codes'
// alphabet: the letter of a server among several (a shard) that names its own replays. Nothing
// else (no '.', '/', '%', lowercase, nothing longer or shorter), so a name is never a path.
bool ValidReplayName(const std::string& name);
