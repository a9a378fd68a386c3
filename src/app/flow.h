// Whether the main loop goes on after an event, or a whole pass, or the player quit.
#pragma once

enum class Flow { Quit, GoOn };
