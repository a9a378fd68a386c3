// The replay viewer's keys: those of video players where there are some (Space, the arrows,
// Home and End), brackets for the speed, comma and full stop for a frame.
#include "viewer/viewer_keys.h"

// Turns a key into one viewer command, with Shift making a difference only to the left and right
// arrows. A key in the switch sets command and gives true; any other gives false and leaves
// command as it was, so the result must be looked at before the command is used.
bool ViewerCommandForKey(SDLKey key, SDLMod mod, ViewerCommand& command) {
  // KMOD_SHIFT holds the bits of both Shift keys, so either one will do.
  const bool shift = (mod & KMOD_SHIFT) != 0;
  switch (key) {
    case SDLK_SPACE: command = ViewerCommand::PlayPause; return true;
    case SDLK_LEFT: command = shift ? ViewerCommand::BackFar : ViewerCommand::Back; return true;
    case SDLK_RIGHT: command = shift ? ViewerCommand::ForwardFar : ViewerCommand::Forward; return true;
    case SDLK_PAGEUP: command = ViewerCommand::PreviousPoint; return true;
    case SDLK_PAGEDOWN: command = ViewerCommand::NextPoint; return true;
    case SDLK_HOME: command = ViewerCommand::Home; return true;
    case SDLK_END: command = ViewerCommand::End; return true;
    case SDLK_LEFTBRACKET: command = ViewerCommand::Slower; return true;
    case SDLK_RIGHTBRACKET: command = ViewerCommand::Faster; return true;
    case SDLK_COMMA: command = ViewerCommand::FrameBack; return true;
    case SDLK_PERIOD: command = ViewerCommand::FrameForward; return true;
    case SDLK_k: command = ViewerCommand::ToggleButtons; return true;
    default: return false;
  }
}

// The keys, seconds and speeds are plain text here, so a change to any of them must be made in
// these words by hand.
const char* const ViewerKeysHelp =
    "Space plays and pauses; Left and Right seek a second (with Shift ten);\n"
    "Page Up and Page Down go to the previous and next point; Home and End to the start and end;\n"
    "[ and ] play slower and faster (1/4x, 1/2x, 1x, 2x, 4x; sounds at 1x only);\n"
    ", and . step a frame back and on; K shows the buttons each side holds;\n"
    "a click on the seek bar goes there; - and + set the volume; Esc quits.\n";
