// The event poll at the head of every pass: quit, volume and mode-switch buttons.
#pragma once
#include <SDL.h>

// 1 = go on, 0 = quit.
int HandleEvent(const SDL_Event& event);
int PollEvents();
