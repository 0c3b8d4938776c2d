// Reads arbitrary bytes as a saved game made during the mini-games, loads and applies it in a scene
// holding every object they look up, then plays on: the cave's doors over the stored order, a few
// frames of steering, flight and guitar notes, pickups, crashes and jellyfish.
#include <cstdint>
#include <string>

#include "characters/npc_character.h"
#include "characters/player_character.h"
#include "minigames/cave_game.h"
#include "minigames/chaser_game.h"
#include "minigames/chopper_game.h"
#include "minigames/guitar_game.h"
#include "models/door_object.h"
#include "models/item_object.h"
#include "models/model_object.h"
#include "objects2d/hotspot.h"
#include "objects2d/object2d.h"
#include "objects2d/particle_system.h"
#include "platform/copy_text.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "support/fuzz_input.h"
#include "support/scene_files.h"

namespace {

// A scene with what the five games find by name.
Scene* MinigameScene() {
  auto* scene = new Scene;
  CopyText(scene->name, "scenes\\game.dk4");
  AddToScene<PlayerCharacter>(*scene, "hero_model.gr2");
  AddToScene<NpcCharacter>(*scene, "robotdk_model.gr2");
  AddToScene<NpcCharacter>(*scene, "zebuloth_model.gr2");
  for (int i = 0; i < 5; ++i) AddToScene<NpcCharacter>(*scene, "jellyfish_model.gr2");
  for (int i = 1; i <= 10; ++i) AddToScene<ItemObject>(*scene, ("patty" + std::to_string(i)).c_str());
  AddToScene<DoorObject>(*scene, "door_model.gr2")->position[0] = -100;
  AddToScene<DoorObject>(*scene, "gate_model.gr2")->position[0] = 200;
  AddToScene<Hotspot>(*scene, "exit")->screenRect = {0, 0, 800, 600};
  for (const char* name : {"fog", "bar"}) AddToScene<Object2D>(*scene, name);
  for (const char* name : {"magic", "smoke"}) AddToScene<ParticleSystem>(*scene, name);
  for (const char* colour : {"blue", "red", "yellow", "teal", "green", "purple"}) {
    for (int i = 0; i < 3; ++i) AddToScene<Object2D>(*scene, (std::string("note") + colour).c_str())->visible = 0;
    AddToScene<ModelObject>(*scene, (std::string("string") + colour + "_model").c_str())->screenRect = {0, 300, 800, 320};
  }
  for (int i = 0; i < 6; ++i) AddToScene<Object2D>(*scene, "noteglow")->visible = 0;
  for (int level = 0; level <= 10; ++level) {
    char name[16];
    std::snprintf(name, sizeof name, "amp%02d", level);
    AddToScene<Object2D>(*scene, name);
  }
  return scene;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzFolder("minigame_resume", true);
  WriteFuzzInput("saved/quick.dk4", data, size);
  EventQueue queue;
  TheEventQueue = &queue;
  GameState state;
  TheCurrentScene = MinigameScene();
  TheLoadedScenes.push_back(TheCurrentScene);
  if (state.LoadGame("quick")) {
    CopyText(TheLocationName, state.pendingLoad.location);  // the same location: applied at once
    state.ApplyLoadedGame();
    CaveGame("resume", 0);
    for (std::int16_t door = 0; door <= 5; ++door) CaveGame("door", door);
    for (int frame = 0; frame < 30; ++frame) {
      if (!TheCurrentScene) break;
      TheCurrentScene->Update(0.1f);
      if (GuitarState != kGuitarOff) GuitarUpdate(0.1f);
      GuitarGame("string", frame % 6);
      if (frame % 10 == 0) {
        ChaserGame("pickup", 0);
        ChopperGame("spawn", 0);
      }
    }
    ChaserGame("door", 0);
    ChaserGame("reset", 0);
    ChopperGame("reset", 0);
    queue.ClearEvents();
  }
  DeleteAllScenes();
  GuitarState = kGuitarOff;
  TheEventQueue = nullptr;
  return 0;
}
