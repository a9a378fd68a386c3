// Every piece of process-wide game state back to how a fresh process has it, for tests.
#pragma once

// The mode-switch request, the backgrounds (forgotten, not freed), the pacer and its
// clock, the spin phase, the scripted buttons, the pads, and sound (closed) with its
// level and hook. The match itself is a value in the GameContext.
void ResetProcessState();
