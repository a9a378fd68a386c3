// The numbers of joystick 0's buttons, as the handheld's SDL port gives them.
#pragma once

constexpr int ButtonCount = 19;

namespace Button {
constexpr int P1Left = 2;
constexpr int P1Right = 6;
constexpr int Quit = 8;
constexpr int ModeSwitch = 9;
constexpr int P1JumpTwoPlayer = 10;
constexpr int P2Jump = 11;
constexpr int P2Left = 12;
constexpr int P2Right = 13;
constexpr int P1JumpVsCpu = 15;
constexpr int VolumeUp = 16;
constexpr int VolumeDown = 17;
}  // namespace Button
