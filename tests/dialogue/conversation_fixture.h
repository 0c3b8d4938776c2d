// A conversation world: the sound system on the loopback device, the main queue, the game state
// and a current scene, in a private data folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue/dialogue.h"
#include "scene/scene.h"
#include "support/data_files.h"
#include "support/dialogue_files.h"

class ConversationTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes "dialogue/<file>.txt" and loads it into a new dialogue, which the test owns.
  Dialogue* Load(const std::string& loadName, const std::string& file, const std::vector<DialogueRow>& rows);
  // The scene's dialogue, read through Scene::Load from a scene file "scenes/<name>.scn".
  Dialogue* LoadSceneDialogue(const std::string& sceneName, const std::vector<DialogueRow>& rows);
  // One frame of `dt`: the main queue, the sound system, then the dialogue.
  void Frame(Dialogue& d, float dt);
  // Runs frames until the choice box stands still or the dialogue is no longer busy (at most
  // `seconds`); the texts of the lines spoken, in order.
  std::vector<std::string> Play(Dialogue& d, float seconds = 60, float dt = 0.25f);
  // The number of options in the open box (each option is 5 pixels high without a font).
  int OptionCount(Dialogue& d) { return d.BoxHeight() / 5; }
  // Clicks option i and lets the box slide out.
  void Choose(Dialogue& d, int i);

  ScopedDataDir dir_;
  Scene* scene_ = nullptr;
  std::vector<Dialogue*> owned_;
};
