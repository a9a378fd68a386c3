// No ALSA here (the browser's Web Audio, the handheld's own sound driver): nothing to quiet.
#include "present/alsa_quiet.h"

void QuietAlsaErrors() {}
