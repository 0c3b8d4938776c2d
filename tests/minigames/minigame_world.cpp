/*
 * Creates the globals a mini-game works with in order: sound, event queue, game state, interface,
 * then a current scene. The tear-down deletes the scenes first, while the other systems still
 * exist, and the sound system last. Pending events, saving and loading go through these same
 * globals.
 */
#include "minigame_world.h"

#include <filesystem>

#include "platform/copy_text.h"
#include "platform/sound_system.h"
#include "scene/location.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "support/event_queue_view.h"
#include "support/sound_loopback.h"
#include "ui/interface.h"

void MinigameWorld::SetUp() {
  ASSERT_TRUE(StartLoopbackSoundSystem());
  TheEventQueue = new EventQueue;
  new GameState;
  new Interface;
  std::filesystem::create_directories(dir_.path() / "saved");
  scene_ = new Scene;
  CopyText(scene_->name, "scenes\\game.dk4");
  TheLoadedScenes.push_back(scene_);
  TheCurrentScene = scene_;
}

void MinigameWorld::TearDown() {
  DeleteAllScenes();
  delete TheInterface;
  delete TheGameState;
  delete TheEventQueue;
  TheEventQueue = nullptr;
  delete TheSoundSystem;
}

void MinigameWorld::Place(SceneObject* object, const char* objectName, bool hidden) {
  if (hidden) CopyText(object->visibilityCondition, "demo");
  AddToScene(*scene_, object, objectName);
}

std::vector<std::string> MinigameWorld::Pending() const { return PendingEvents(*TheEventQueue); }

void MinigameWorld::ClearPending() { TheEventQueue->ClearEvents(); }

void MinigameWorld::SaveAndRestore() {
  ASSERT_EQ(TheGameState->SaveGame("quick", ""), 1);
  ASSERT_EQ(TheGameState->LoadGame("quick"), 1);
  // Events still waiting from before are dropped here, so what is pending afterwards comes from
  // applying the loaded game.
  TheEventQueue->ClearEvents();
  TheGameState->ApplyLoadedGame();
}
