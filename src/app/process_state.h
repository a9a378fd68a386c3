// Every piece of process-wide game state back to how a fresh process has it, for tests.
#pragma once

// The mode and switch request, the backgrounds (forgotten, not freed), the
// pacer and its clock, the touch counter, the spin phase, the scripted buttons, the pads,
// sound (closed) with its level and hook, and the court connected to the game.
void ResetProcessState();
