// ALSA's own error printing, silenced: the game prints nothing, even where no sound card answers.
#include "present/alsa_quiet.h"

#include <dlfcn.h>

namespace {

// ALSA's snd_lib_error_handler_t.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);

void SayNothing(const char*, int, const char*, int, const char*, ...) {}

// ALSA, held open once found so that the handler stays set; never closed.
void* alsa = nullptr;

}  // namespace

void QuietAlsaErrors() {
  // SDL's ALSA driver prints "cannot find card '0'" and seven more lines when it finds
  // no card. SDL links ALSA or loads it itself; either way this is the same library.
  // Without ALSA there is nothing to quiet.
  if (!alsa) alsa = dlopen("libasound.so.2", RTLD_LAZY);
  if (!alsa) return;
  using SetHandler = int (*)(AlsaErrorHandler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(SayNothing);
}
