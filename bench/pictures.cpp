// Screen pictures on the software renderer: decoding and tiling an 800 x 600 picture, and drawing
// a scene of 50 full-screen pictures a frame. Needs a display (run under Xvfb).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "objects2d/object2d.h"
#include "platform/resource_cache.h"
#include "support/picture_frames.h"

namespace {

// One window a process: every benchmark draws on the same stage.
PictureStage& Stage() {
  static PictureStage stage;
  return stage;
}

void LoadAndTile(benchmark::State& state, const char* file, const char* options) {
  PictureStage& stage = Stage();
  if (!stage.ok()) {
    state.SkipWithError(stage.why().c_str());
    return;
  }
  const std::string path = stage.WritePicture(file, MakeTestPicture(800, 600), options);
  for (auto _ : state) {
    Object2D picture;
    if (picture.SetName(path.c_str()) != 1 || picture.image->tileCount != 12) {
      state.SkipWithError("picture did not load");
      return;
    }
  }  // each picture gives its record back, so the next one decodes and tiles again
  state.counters["pictures/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void DrawFiftyPictures(benchmark::State& state) {
  PictureStage& stage = Stage();
  if (!stage.ok()) {
    state.SkipWithError(stage.why().c_str());
    return;
  }
  const std::string path = stage.WritePicture("screen.png", MakeTestPicture(800, 600));
  std::vector<std::unique_ptr<Object2D>> pictures;
  for (int i = 0; i < 50; ++i) {
    auto picture = std::make_unique<Object2D>();
    picture->active = 1;
    picture->SetName(path.c_str());
    pictures.push_back(std::move(picture));
  }
  IDirect3DDevice8* device = stage.device();
  for (auto _ : state) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    for (auto& picture : pictures) picture->Render();
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK_CAPTURE(LoadAndTile, png_800x600, "load.png", "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadAndTile, tga_800x600, "load.tga", "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadAndTile, jpeg_800x600, "load.jpg", "-alpha off -quality 90")->Unit(benchmark::kMillisecond);
BENCHMARK(DrawFiftyPictures)->Unit(benchmark::kMillisecond)->UseRealTime();
