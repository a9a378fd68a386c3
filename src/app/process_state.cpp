// Every piece of process-wide game state back to how a fresh process has it, for tests.
#include "app/process_state.h"

#include "app/buttons.h"
#include "app/events.h"
#include "app/match.h"
#include "app/pacer.h"
#include "app/pad.h"
#include "present/draw.h"
#include "present/settings.h"
#include "present/sound.h"
#include "present/video_mode.h"

void ResetProcessState() {
  switchRequested = 0;
  ClearQueuedInput();
  backgroundA = nullptr;
  backgroundB = nullptr;
  framePacer = FramePacer{};
  ResetPacerClock();
  spinPhase = 0.0f;
  UseScriptedButtons(nullptr);
  ResetPads();
  ResetSound();
  ResetDisplay();
  ResetSettings();
}
