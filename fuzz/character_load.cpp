// Reads arbitrary bytes as a scene file whose player and other characters come from the factory
// ('WALK' and 'IDLE' chunks included), enters the scene, walks, turns and runs its characters and
// their idle scripts for a few frames, and writes and reads every character back.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "characters/npc_character.h"
#include "characters/path_planner.h"
#include "characters/player_character.h"
#include "gltf/gltf_builder.h"
#include "platform/resource_cache.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "support/fuzz_input.h"

namespace {

// The models the seeds name, with the animations walking plays.
void WriteModels() {
  const std::string& folder = FuzzFolder("character", true);  // where the idle scripts' files are looked for
  for (const char* stem : {"hero", "friend", "robotdk", "gorvin"}) {
    gltf::WriteFile(folder + "/" + stem + "_model.gr2", gltf::WriteGlb(gltf::SkinnedFigure()));
    for (const char* animation : {"idle1", "walk", "run", "rotate"})
      gltf::WriteFile(folder + "/" + stem + "_" + animation + ".gr2",
                      gltf::WriteGlb(gltf::FigureAnimation(animation, 1.0f)));
  }
}

struct World {
  World() {
    WriteModels();
    planner.Init();
    TheEventQueue = &queue;
  }
  ResourceCache cache;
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
  const std::string path = WriteFuzzInput("input.dk4", data, size);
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
