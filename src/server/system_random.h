// The system's random source (getrandom), for what nobody may guess: room codes.
#pragma once
#include <cstdint>

// True when the kernel hands out random bytes; the server does not start without them.
bool SystemRandomWorks();

// 64 bits from the kernel's random source. Ends the process if the source fails after
// SystemRandomWorks said it works: a guessable code would open rooms to strangers.
uint64_t SystemRandom();
