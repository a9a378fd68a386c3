// The line of text online play shows on the court: the room, the wait, the round trip, the end.
#pragma once
#include <string>

#include "net/client_core.h"

// What the player is told now; empty while there is nothing to say.
std::string StatusText(const ClientCore& core, bool hosting);
