// ALSA's own error printing, silenced: the game prints nothing, even where no sound card answers.
#pragma once

// Gives ALSA, where the process has it, an error handler that prints nothing.
// Only ALSA's messages: stderr stays as it is, so a crash is still seen.
void QuietAlsaErrors();
