// Connects the court to the game: its sprites from data/, points to the scoreboard, sounds to the mixer.
#pragma once

void ConnectCourt();
