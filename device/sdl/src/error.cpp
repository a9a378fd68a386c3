// The last error message, as SDL_GetError reports it.
#include <stdarg.h>
#include <stdio.h>

#include "internal.h"

namespace {
char message[256];
}

extern "C" char* SDL_GetError(void) { return message; }

extern "C" void SDL_SetError(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vsnprintf(message, sizeof message, fmt, args);
  va_end(args);
}

extern "C" void SDL_ClearError(void) { message[0] = '\0'; }
