// Reads arbitrary bytes as a scene file whose player and other characters come from the factory
// ('WALK' and 'IDLE' chunks included), enters the scene, walks, turns and runs its characters and
// their idle scripts for a few frames, and writes and reads every character back.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "characters/npc_character.h"
#include "characters/path_planner.h"
#include "characters/player_character.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/event_queue.h"
#include "state/game_state.h"

namespace {

// A folder of this process's own, removed at exit (kept alive past static destruction).
const std::string& FuzzFolder() {
  static const std::string* folder = [] {
    auto p = std::filesystem::temp_directory_path() / ("dk4_fuzz_character_" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    std::filesystem::current_path(p);  // files the idle scripts name are looked for here
    auto* name = new std::string(p.string());
    std::atexit([] { std::filesystem::remove_all(FuzzFolder()); });
    return name;
  }();
  return *folder;
}

struct World {
  World() {
    planner.Init();
    TheEventQueue = &queue;
  }
  PathPlanner planner;
  GameState state;
  EventQueue queue;
};

// The character written and read back keeps its entry points and idle scripts.
void RoundTrip(WalkingCharacter& character) {
  std::FILE* file = std::tmpfile();
  if (!file) return;
  character.Save(file);
  std::rewind(file);
  std::uint32_t tag = 0;
  std::fread(&tag, sizeof tag, 1, file);
  std::unique_ptr<WalkingCharacter> copy;
  if (character.typeTag == kTagNpc)
    copy = std::make_unique<NpcCharacter>();
  else
    copy = std::make_unique<PlayerCharacter>();
  copy->Load(file);
  std::fclose(file);
  if (copy->entryPoints.size() != character.entryPoints.size()) __builtin_trap();
  if (character.typeTag == kTagNpc && copy->idleScripts.size() != character.idleScripts.size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World* world = new World;
  const std::string path = FuzzFolder() + "/input.dk4";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  world->queue.ClearEvents();
  world->state.Reset();
  {
    Scene scene;
    TheSceneBeingLoaded = &scene;
    scene.Load(path.c_str());
    TheSceneBeingLoaded = nullptr;
    TheCurrentScene = &scene;
    scene.entered = 1;
    scene.Activate();
    const std::int16_t goal = static_cast<std::int16_t>(size % 70) - 3;
    for (SceneObject* object : scene.objects->objects) {
      WalkingCharacter* character = AsWalkingCharacter(object);
      if (!character) continue;
      character->WalkTo(goal, static_cast<std::int16_t>(63 - goal), 1, nullptr);
      character->SwitchToRun();
    }
    for (int frame = 0; frame < 40; ++frame) {
      scene.Update(0.05f);
      world->queue.Update(0.05f);
      if (frame == 20) {
        for (SceneObject* object : scene.objects->objects) {
          if (WalkingCharacter* character = AsWalkingCharacter(object)) {
            character->TurnToward(frame % 2 ? "camera" : "home");
            character->PauseIdleScript();
            character->ResumeIdleScript();
            character->StartIdleScript();
          }
        }
      }
    }
    for (SceneObject* object : scene.objects->objects)
      if (WalkingCharacter* character = AsWalkingCharacter(object)) RoundTrip(*character);
    scene.Deactivate();
    if (TheCurrentScene == &scene) TheCurrentScene = nullptr;
  }
  TheCurrentScene = nullptr;
  return 0;
}
