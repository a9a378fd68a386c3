// One line of trace output per tick: the whole court state after RunTick.
#pragma once
#include <cstdint>
#include <cstdio>

#include "present/sound.h"

struct GameContext;

// With `hash`, every line ends with the state's 64-bit hash in hex.
void PrintTraceHeader(FILE* out, bool hash);
void PrintTraceLine(FILE* out, int64_t tick, const GameContext& ctx, bool hash);
// Installed as the game's sound hook; the next line lists what it gathered.
void RecordSound(SoundId id);
