// Scene files from untrusted bytes holding doors and items ('MODL' and 'ANIM' chunks) over real
// model files: read, entered, run for a few frames with their animations, idles and expressions,
// picked, saved again and left.
#include <cstdint>
#include <cstdio>
#include <string>

#include "gltf/gltf_builder.h"
#include "models/animated_model.h"
#include "models/door_object.h"
#include "models/item_object.h"
#include "platform/resource_cache.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/condition.h"
#include "state/game_state.h"
#include "support/fuzz_input.h"

namespace {

// The models the seeds name, in a working folder of this process's own.
void PrepareFolder() {
  FuzzFolder("models", true);
  auto write = [](const char* path, const gltf::Asset& asset) { gltf::WriteFile(path, gltf::WriteGlb(asset)); };
  write("door_model.gr2", gltf::RigidProp());
  write("door_shadow.gr2", gltf::RigidProp());
  write("door_open.gr2", gltf::PropAnimation("open"));
  write("door_close.gr2", gltf::PropAnimation("close"));
  write("key_model.gr2", gltf::SkinnedFigure());
  for (const char* name : {"idle1", "idle2", "idlet1", "blink1", "talk", "pickuplow1"})
    write((std::string("key_") + name + ".gr2").c_str(), gltf::FigureAnimation(name, 0.5f));
  gltf::WriteFile("key_shine.txt", std::string("name shine\nreplace skin\nframes 3\nspeed 0.05\n"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool prepared = (PrepareFolder(), true);
  (void)prepared;
  WriteFuzzInput("input.dk4", data, size);
  ResourceCache cache;
  GameState state;
  {
    Scene scene;
    TheCurrentScene = &scene;
    if (scene.Load("input.dk4") != 1) __builtin_trap();
    scene.Activate();
    for (SceneObject* object : scene.objects->objects) {
      AnimatedModel* model = AsAnimatedModel(object);
      if (!model) continue;
      model->PlayAnimation("pickuplow1", 1, 0);
      model->PlayAnimation("shine", 2, 0);
      model->SetExpression("happy");
      model->StartTalking();
      if (auto* item = dynamic_cast<ItemObject*>(object)) item->SetSpinning(1);
    }
    for (int i = 0; i < 30; ++i) scene.Update(0.05f);
    EvalCondition("open door");
    scene.PickObject(400, 300, 0, 1);
    scene.Render();
    if (std::FILE* out = std::tmpfile()) {
      for (SceneObject* object : scene.objects->objects) object->Save(out);
      std::fclose(out);
    }
    scene.Deactivate();
    scene.Activate();
    scene.Update(0.05f);
    TheCurrentScene = nullptr;
  }
  return 0;
}
