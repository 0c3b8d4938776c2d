/*
 * Builds the world a conversation needs and plays it frame by frame. Set-up fills the globals for
 * sound, events, game state and current scene, and teardown removes the dialogues first, while all
 * of these still exist. Play and Choose both advance time through Frame and take turns: Play stops
 * at a resting choice box, and Choose picks from it and returns once it has closed.
 */
#include "conversation_fixture.h"

#include "platform/sound_system.h"
#include "scene/location.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "support/scene_files.h"
#include "support/sound_loopback.h"

void ConversationTest::SetUp() {
  ASSERT_TRUE(StartLoopbackSoundSystem());
  TheEventQueue = new EventQueue;
  new GameState;
  scene_ = new Scene;
  TheCurrentScene = scene_;
}

void ConversationTest::TearDown() {
  for (Dialogue* d : owned_) delete d;
  TheCurrentScene = nullptr;
  delete scene_;
  delete TheGameState;
  delete TheEventQueue;
  TheEventQueue = nullptr;
  delete TheSoundSystem;
}

Dialogue* ConversationTest::Load(const std::string& loadName, const std::string& file,
                                 const std::vector<DialogueRow>& rows) {
  WriteDialogueFile(file, rows);
  Dialogue* d = new Dialogue;
  owned_.push_back(d);
  EXPECT_EQ(d->Load(loadName.c_str()), 1);
  return d;
}

Dialogue* ConversationTest::LoadSceneDialogue(const std::string& sceneName, const std::vector<DialogueRow>& rows) {
  WriteDialogueFile(sceneName, rows);
  WriteFileBytes("scenes/" + sceneName + ".scn", "");
  const std::string path = "scenes\\" + sceneName + ".scn";
  // Deleting the old scene also ends the dialogue an earlier call returned, so pointers to it must
  // not be used again.
  delete scene_;
  scene_ = new Scene;
  TheCurrentScene = scene_;
  EXPECT_EQ(scene_->Load(path.c_str()), 1);
  return scene_->dialogue;
}

void ConversationTest::Frame(Dialogue& d, float dt) {
  TheEventQueue->Update(dt);
  TheSoundSystem->Update(dt);
  d.Update(dt);
}

std::vector<std::string> ConversationTest::Play(Dialogue& d, float seconds, float dt) {
  std::vector<std::string> spoken;
  const DialogueLine* last = nullptr;
  auto note = [&] {
    if (d.active && !d.choiceBoxOpen && d.line && d.line != last && d.pendingAction == kPendingNone) {
      spoken.push_back(d.line->text);
      last = d.line;
    }
  };
  // Notes the line already playing before the first frame, which might end it.
  note();
  for (float t = 0; t < seconds; t += dt) {
    if (d.choiceBoxOpen && d.slideState == kSlideStill) break;
    if (!d.IsBusy()) break;
    Frame(d, dt);
    note();
  }
  return spoken;
}

void ConversationTest::Choose(Dialogue& d, int i) {
  ASSERT_TRUE(d.choiceBoxOpen);
  for (int n = 0; n < 100 && d.slideState != kSlideStill; ++n) Frame(d, 0.01f);
  // Aims at the middle of the option's 5 rows: with four options, option 1 gives 600 - 20 + 5 + 2
  // = 587, within rows 585 to 589.
  d.OnClick(10, static_cast<std::int16_t>(600 - d.BoxHeight() + 5 * i + 2), 0);
  for (int n = 0; n < 100 && d.choiceBoxOpen; ++n) Frame(d, 0.01f);
}
