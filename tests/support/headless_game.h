// A headless game for tests: SDL's dummy video, a private copy of data/ as working directory.
#pragma once
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "app/context.h"
#include "present/sound.h"
#include "support/child_process.h"

// A fresh temporary directory holding a copy of the game's data/ folder;
// removed with everything in it when the object goes.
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

// Every effect the game asks for while it lives, whether or not audio is open.
class SoundRecorder {
 public:
  SoundRecorder();
  ~SoundRecorder();
  SoundRecorder(const SoundRecorder&) = delete;
  SoundRecorder& operator=(const SoundRecorder&) = delete;
  std::vector<SoundId> ids;
};

// Queues a button press or release of the handheld's numbering for the next pass's poll.
void QueueButton(int button, bool pressed);

// A fresh process's game state, the game's video start (dummy driver), a DataDir as the
// working directory, its config/ folder as XDG_CONFIG_HOME (so that nothing a test does can
// reach the real home's settings), and every requested effect recorded in `sounds`.
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The game's own start-up, without opening audio; the start sound is not kept.
  void StartMatch();

  DataDir data;
  GameContext ctx;
  std::string oldDir;
  std::string oldConfigHome;
  bool hadConfigHome = false;
  SoundRecorder recorder;
  std::vector<SoundId>& sounds = recorder.ids;
};
