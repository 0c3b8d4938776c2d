// Reads arbitrary bytes as a location file: the entries it holds are loaded one a frame (two of
// them name real scene files), the entry scene is entered, scenes are switched, and all is dropped.
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "scene/location.h"
#include "scene/scene.h"
#include "support/fuzz_input.h"
#include "support/scene_files.h"

namespace {

void WriteScene(const char* path, const char* name) {
  SceneFileWriter w(path);
  w.Name(name);
  RecordingObject hero(kTagPlayer, 15);
  std::strcpy(hero.name, "chars\\hero");
  w.Object(hero).Done();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    RegisterTestObjectClasses();
    FuzzFolder("location", true);
    std::filesystem::create_directories("scenes");
    WriteScene("scenes/a.dk4", "A");
    WriteScene("scenes/b.dk4", "B");
    return true;
  }();
  (void)ready;
  WriteFuzzInput("scenes/input.loc", data, size);
  std::int16_t progress = BeginLocationLoad("input", "", "b");
  for (int frames = 0; progress < 100; ++frames) {
    if (frames > 32767) __builtin_trap();
    progress = LoadNextScene("input");
  }
  // The entries end with the file, a cut last one included.
  const std::size_t held = size > 2 ? (size - 2 + 257) / 258 : 0;
  if (TheLoadedScenes.size() > held) __builtin_trap();
  FinishLocationLoad(1);
  if (TheCurrentScene) TheCurrentScene->Update(0.01f);
  SwitchScene("a", 1, 1);
  DeleteAllScenes();
  return 0;
}
