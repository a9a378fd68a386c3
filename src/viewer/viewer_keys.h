// The replay viewer's keys, the same on the desktop and in the page.
#pragma once
#include <SDL.h>

#include "replay/replay_viewer.h"

// False for a key that is not the viewer's (the volume keys and Escape are the game's own).
bool ViewerCommandForKey(SDLKey key, SDLMod mod, ViewerCommand& command);

// The keys in words, a line each, for --help and the page.
extern const char* const ViewerKeysHelp;
