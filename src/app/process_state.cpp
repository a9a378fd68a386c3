// Every piece of process-wide game state back to how a fresh process has it, for tests.
#include "app/process_state.h"

#include "app/buttons.h"
#include "app/court_link.h"
#include "app/match.h"
#include "app/pacer.h"
#include "app/pad.h"
#include "court/ball.h"
#include "present/draw.h"
#include "present/sound.h"

void ResetProcessState() {
  currentMode = GameMode::VsCpu;
  switchRequested = 0;
  backgroundA = nullptr;
  backgroundB = nullptr;
  framePacer = FramePacer{};
  ResetPacerClock();
  touchCounter = 0;
  spinPhase = 0.0f;
  UseScriptedButtons(nullptr);
  ResetPads();
  ResetSound();
  ConnectCourt();
}
