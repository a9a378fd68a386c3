// One line of trace output per tick: the whole court state after RunTick.
#pragma once
#include <cstdint>
#include <cstdio>

#include "present/sound.h"

struct GameContext;

void PrintTraceHeader(FILE* out);
void PrintTraceLine(FILE* out, int64_t tick, const GameContext& ctx);
// Installed as the game's sound hook; the next line lists what it gathered.
void RecordSound(SoundId id);
