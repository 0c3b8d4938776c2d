// Reads arbitrary bytes as a scene file, with stand-in classes registered for a few object tags,
// and takes the ambient light its models would draw with.
#include <cstdint>
#include <string>

#include "scene/scene.h"
#include "scene/scene_camera.h"
#include "scene/scene_object.h"
#include "support/fuzz_input.h"
#include "support/scene_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = (RegisterTestObjectClasses(), true);
  (void)registered;
  const std::string path = WriteFuzzInput(FuzzFolder("scene") + "/input.dk4", data, size);
  Scene scene;
  if (scene.Load(path.c_str()) != 1) __builtin_trap();
  if (scene.objects->count > MaxObjectsPerScene) __builtin_trap();
  scene.Activate();
  AmbientColour(scene.camera.ambient);  // what its models would light with
  scene.Update(0.01f);
  scene.Render();
  scene.PickObject(400, 300, 0, 1);
  scene.Deactivate();
  return 0;
}
