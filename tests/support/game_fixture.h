// A headless game for tests: SDL's dummy video, a copy of data/ as working directory.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/context.h"
#include "present/sound.h"
#include "support/child_process.h"

// A fresh temporary directory holding a copy of the game's data/ folder.
class DataDir {
 public:
  DataDir();
  ~DataDir();
  DataDir(const DataDir&) = delete;
  DataDir& operator=(const DataDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/data/" + name; }
  void remove(const std::string& name) const;
  void write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

// Enters a DataDir, starts SDL video (dummy) with the game's mode, and records
// every effect requested.
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A match made by NewMatch, as start-up makes it (backgrounds too).
  void StartMatch();
  void FreeMatch();

  DataDir data;
  GameContext ctx;
  std::string oldDir;
  static std::vector<SoundId> sounds;
};
