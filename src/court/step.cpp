// One 10 ms tick of a match as a function of its state and its input.
#include "court/step.h"

void Step(MatchState& match, const TickInput& input, TickEvents& events) {
  events.Clear();
  if (input.switchRequested) match.switchRequested = 1;
  InputFrame frame;
  ReadControls(match, input, frame);
  UpdatePlayer(&match.player1, frame);
  UpdatePlayer(&match.player2, frame);
  UpdateBall(match, events);
  if (match.switchRequested == 1) {
    match.mode = match.mode == GameMode::VsCpu ? GameMode::TwoPlayer : GameMode::VsCpu;
    match.switchRequested = 0;
    // The game plays ModeSwitch again (the first came with the button's release)
    // and shows the new mode's court.
    events.Add(TickEventKind::ModeSwitch, 0, 0);
    NewMatchState(match, input.objectsMade);
  }
}
