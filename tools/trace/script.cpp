// The trace tool's button timeline: one hold, release or press per line.
#include "script.h"

#include <sstream>

namespace {

// ParseNumber takes at most 18 digits, so its results stay below 10^18 while this is about 4.6 *
// 10^18: for ticks the digit limit is the effective ceiling.
constexpr int64_t MaxTick = INT64_C(1) << 62;

// Appends at most one event, and only after every check has passed, so a rejected line leaves the
// list as it was.
bool ParseLine(const std::string& text, std::vector<ScriptEvent>& events, std::string& why) {
  // Without a '#', find gives npos and substr keeps the whole line.
  std::istringstream words(text.substr(0, text.find('#')));
  std::string tickWord;
  if (!(words >> tickWord)) return true;  // blank or comment only
  ScriptEvent event{};
  if (!ParseNumber(tickWord, 1, MaxTick, event.tick)) {
    why = "bad tick '" + tickWord + "'";
    return false;
  }
  std::string verb;
  if (!(words >> verb)) {
    why = "missing instruction after the tick";
    return false;
  }
  if (verb == "hold") {
    event.action = ScriptAction::Hold;
  } else if (verb == "up") {
    event.action = ScriptAction::Up;
  } else if (verb == "down") {
    event.action = ScriptAction::Down;
  } else {
    why = "unknown word '" + verb + "'";
    return false;
  }
  std::string word;
  while (words >> word) {
    int64_t button = 0;
    if (!ParseNumber(word, 0, 18, button)) {
      why = "bad button '" + word + "' (0..18)";
      return false;
    }
    event.buttons.push_back(static_cast<int>(button));
  }
  // A hold may name no button: "10 hold" is the empty held set.
  if (event.action != ScriptAction::Hold && event.buttons.size() != 1) {
    why = "'" + verb + "' takes exactly one button";
    return false;
  }
  // Equal ticks pass and keep their file order: 5, 5 is accepted, 5, 4 is not.
  if (!events.empty() && event.tick < events.back().tick) {
    why = "tick " + tickWord + " is out of order";
    return false;
  }
  events.push_back(event);
  return true;
}

}  // namespace

bool ParseNumber(const std::string& text, int64_t low, int64_t high, int64_t& value) {
  // Eighteen digits keep the sum below 10^18, so the int64_t cannot overflow; leading zeros count
  // towards the limit.
  if (text.empty() || text.size() > 18) return false;
  int64_t result = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    result = result * 10 + (c - '0');
  }
  if (result < low || result > high) return false;
  value = result;
  return true;
}

bool ParseScript(std::istream& in, std::vector<ScriptEvent>& events, std::string& error) {
  std::string text;
  // Stops at the first bad line; events from the lines before it stay in the list.
  for (int line = 1; std::getline(in, text); ++line) {
    std::string why;
    if (!ParseLine(text, events, why)) {
      error = "script line " + std::to_string(line) + ": " + why + ": " + text;
      return false;
    }
  }
  return true;
}
