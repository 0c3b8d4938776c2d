// Loading a location of 20 scene files of 200 object records each, timed per scene file.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "scene/location.h"
#include "scene/scene.h"
#include "support/scene_files.h"

namespace {

// The entries pair each path with a flag that is 1 for scene 0 and 0 for the other 19. They go
// into the location file last, once the scene files it lists are written.
void WriteLocation(const TempDataDir& dir) {
  std::vector<std::pair<std::int16_t, std::string>> entries;
  for (int s = 0; s < 20; ++s) {
    const std::string path = "scenes\\bench\\scene" + std::to_string(s) + ".dk4";
    entries.emplace_back(s == 0, path);
    SceneFileWriter w(dir.Prepare(path));
    w.Name(("scene" + std::to_string(s)).c_str()).Camera(20);
    w.Music({{"!demo", "music\\theme.wav"}}).Events({{"!demo", "wait 1"}});
    for (int i = 0; i < 200; ++i) {
      // Odd records are models and even ones pictures, so a scene file holds 100 of each.
      RecordingObject o(i % 2 ? kTagTestModel : kTagTestPicture, i % 2 ? 15 : 13, i % 2 != 0);
      std::snprintf(o.name, sizeof o.name, "objects\\thing%03d.tga", i);
      std::strcpy(o.defaultCaption, "A thing");
      std::strcpy(o.defaultEvents, "walk 3 4,talk a");
      o.screenRect = {i, i, i + 50, i + 50};
      w.Object(o);
    }
    w.Done();
  }
  WriteLocationFile(dir.Prepare("scenes\\bench.loc"), entries);
}

void BM_LoadSceneFileOfLocation(benchmark::State& state) {
  RegisterTestObjectClasses();
  TempDataDir dir;
  WriteLocation(dir);
  // Starting at 100 sends the first iteration into BeginLocationLoad. A returned 100 does the same
  // for the next one, so restarting the location stays outside the timed part and an iteration
  // times a single LoadNextScene call.
  std::int16_t progress = 100;
  for (auto _ : state) {
    if (progress == 100) {
      state.PauseTiming();
      BeginLocationLoad("bench", "", "");
      state.ResumeTiming();
    }
    progress = LoadNextScene("bench");
    benchmark::DoNotOptimize(TheLoadedScenes.back());
  }
  DeleteAllScenes();
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("per scene file of 200 records");
}
BENCHMARK(BM_LoadSceneFileOfLocation)->Unit(benchmark::kMillisecond);

}  // namespace
