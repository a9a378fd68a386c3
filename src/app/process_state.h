// Every piece of process-wide game state back to how a fresh process has it, for tests.
#pragma once

// The mode-switch request, the backgrounds (forgotten, not freed), the pacer and its
// clock, the spin phase, the scripted buttons, the pads, sound (closed) with its level and
// hook, the display's scaled court (freed) and this run's settings. The match itself is a
// value in the GameContext.
void ResetProcessState();
