// The trace tool's button timeline: one hold, release or press per line.
#pragma once
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

enum class ScriptAction { Hold, Up, Down };

struct ScriptEvent {
  int64_t tick;  // 1-based
  ScriptAction action;
  std::vector<int> buttons;  // Hold: the whole held set; Up/Down: one button
};

// Reads the whole script; on a bad line returns false with a message naming it.
bool ParseScript(std::istream& in, std::vector<ScriptEvent>& events, std::string& error);

// A decimal number without sign or other characters, within [low, high].
bool ParseNumber(const std::string& text, int64_t low, int64_t high, int64_t& value);
