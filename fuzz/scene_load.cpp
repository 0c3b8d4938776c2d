// Reads arbitrary bytes as a scene file, with stand-in classes registered for a few object tags.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "scene/scene.h"
#include "scene/scene_object.h"
#include "support/scene_files.h"

namespace {

// A folder of this process's own, removed at exit (kept alive past static destruction).
const std::string& FuzzFolder() {
  static const std::string* folder = [] {
    auto p = std::filesystem::temp_directory_path() / ("dk4_fuzz_scene_" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    auto* name = new std::string(p.string());
    std::atexit([] { std::filesystem::remove_all(FuzzFolder()); });
    return name;
  }();
  return *folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = (RegisterTestObjectClasses(), true);
  (void)registered;
  const std::string path = FuzzFolder() + "/input.dk4";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  Scene scene;
  if (scene.Load(path.c_str()) != 1) __builtin_trap();
  if (scene.objects->count > MaxObjectsPerScene) __builtin_trap();
  scene.Activate();
  scene.Update(0.01f);
  scene.Render();
  scene.PickObject(400, 300, 0, 1);
  scene.Deactivate();
  return 0;
}
