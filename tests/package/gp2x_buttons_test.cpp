// The SD card's button sheet names, for every action, the button the game reads for it.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "app/buttons.h"

namespace {

// The sheet is read line by line into maps, which are then compared with the constants in Button.
// ReadSheet takes the actions under their section's heading and, from the closing table, the
// device's name for each number. The test checks the numbers first, then that the name printed
// beside an action is the table's name for that number, with Lower making both sides one case.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct Sheet {
  std::map<std::string, int> actions;  // "section: action" -> button number
  std::map<std::string, std::string> keyOfAction;
  std::map<int, std::string> names;  // the closing table: number -> the device's name
};

Sheet ReadSheet(const std::string& path) {
  std::ifstream in(path);
  Sheet sheet;
  std::string line, section, table;
  // An action's line has two spaces, the action, dots, a name of one or two words and the number.
  // For example "  Jump .... stick UP (button 3)" gives "Jump", "stick UP" and 3.
  const std::regex action(R"(^  (\S.*?) \.+ (\S+(?: \S+)?) +\(button (\d+)\).*)");
  bool inTable = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // the card's copy has CRLF line ends
    std::smatch m;
    if (std::regex_match(line, m, action)) {
      const std::string key = section + ": " + m[1].str();
      sheet.actions[key] = std::stoi(m[3]);
      sheet.keyOfAction[key] = m[2];
    } else if (!line.empty() && line[0] != ' ' && line[0] != '=') {
      section = line;
    }
    if (line.rfind("Button numbers", 0) == 0) inTable = true;
    // Joined with spaces up to the file's end, so an entry broken over two lines is still found.
    if (inTable) table += " " + line;
  }
  // An entry ends with a comma or a full stop: "7 up-left, 8 stick press." gives two.
  const std::regex entry(R"((\d+) ([A-Za-z+-]+(?:-[a-z]+)?(?: press)?)[,.])");
  for (std::sregex_iterator it(table.begin(), table.end(), entry), end; it != end; ++it)
    sheet.names[std::stoi((*it)[1])] = (*it)[2];
  return sheet;
}

TEST(Gp2xButtonSheet, EveryActionNamesTheButtonTheGameReads) {
  const Sheet sheet = ReadSheet(PARVONA_SOURCE_DIR "/packaging/gp2x/buttons.txt");
  const std::string both = "Both modes: ", cpu = "Against the CPU: ",
                    two = "Two players (player 1 on the stick, player 2 on the face buttons): ";
  const std::map<std::string, int> expected = {
      {both + "Quit (at once, back to the menu)", Button::Quit},
      {both + "Switch mode: CPU / two players", Button::ModeSwitch},
      {both + "Volume up", Button::VolumeUp},
      {both + "Volume down", Button::VolumeDown},
      {both + "Player 1 walks left", Button::P1Left},
      {both + "Player 1 walks right", Button::P1Right},
      {cpu + "Player 1 jumps", Button::P1JumpVsCpu},
      {two + "Player 1 jumps", Button::P1JumpTwoPlayer},
      {two + "Player 2 walks left", Button::P2Left},
      {two + "Player 2 walks right", Button::P2Right},
      {two + "Player 2 jumps", Button::P2Jump},
  };
  // Maps compare both ways: an action missing from the sheet fails, and so does one the sheet has
  // beyond these.
  EXPECT_EQ(sheet.actions, expected);
  ASSERT_EQ(sheet.names.size(), 19u) << "the table names all 19 buttons";
  for (const auto& [action, button] : sheet.actions) {
    // "stick LEFT" is the device's "left": the sheet's name must be the table's.
    std::string key = Lower(sheet.keyOfAction.at(action));
    // The prefix "stick " is 6 characters long, so "stick left" becomes "left".
    if (key.rfind("stick ", 0) == 0) key = key.substr(6);
    // A number the table lacks makes at() throw, which gtest reports as a failure.
    EXPECT_EQ(key, Lower(sheet.names.at(button))) << action;
  }
}

}  // namespace
