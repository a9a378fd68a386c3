// The browser has no ALSA: Web Audio prints nothing of its own.
#include "present/alsa_quiet.h"

void QuietAlsaErrors() {}
