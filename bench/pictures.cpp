// Screen pictures: each format's decoder beside stb_image decoding the same file, the load and
// tiling of an 800 x 600 picture beside stb_image's decode alone, and a scene of 50 full-screen
// pictures drawn a frame on the software renderer. Needs a display (run under Xvfb).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include "host/d3dx8/image.h"
#include "host/win32/process_heap.h"
#include "objects2d/object2d.h"
#include "peer.h"
#include "platform/resource_cache.h"
#include "support/picture_frames.h"

namespace {

// One window a process: every benchmark draws on the same stage. The heap is set up as the
// game's start-up sets it.
PictureStage& Stage() {
  static const bool heap = (KeepFreedHeapMemory(), true);
  (void)heap;
  static PictureStage stage;
  return stage;
}

void StbDecode(const std::vector<BYTE>& bytes) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
  benchmark::DoNotOptimize(pixels);
  stbi_image_free(pixels);
}

// The decoder alone, from the file's bytes in memory, beside stb_image on the same bytes.
void Decode(benchmark::State& state, const char* file, const char* options) {
  PictureStage& stage = Stage();
  const std::string path = stage.WritePicture(file, MakeTestPicture(800, 600), options);
  const std::vector<BYTE> bytes = ReadFileBytes(path);
  DecodedImage probe;
  if (!DecodeImage(bytes.data(), bytes.size(), probe, false) || probe.width != 800) {
    state.SkipWithError("picture did not decode");
    return;
  }
  peer::RunBesidePeer(
      state,
      [&] {
        DecodedImage image;
        DecodeImage(bytes.data(), bytes.size(), image, false);
        benchmark::DoNotOptimize(image.levels.data());
      },
      [&] { StbDecode(bytes); });
}

// What a scene's picture costs: read, decoded and cut into tiles, beside stb_image's decode alone.
void LoadAndTile(benchmark::State& state, const char* file, const char* options) {
  PictureStage& stage = Stage();
  if (!stage.ok()) {
    state.SkipWithError(stage.why().c_str());
    return;
  }
  const std::string path = stage.WritePicture(file, MakeTestPicture(800, 600), options);
  const std::vector<BYTE> bytes = ReadFileBytes(path);
  bool loaded = true;
  peer::RunBesidePeer(
      state,
      [&] {
        Object2D picture;  // gives its record back, so the next one decodes and tiles again
        loaded = loaded && picture.SetName(path.c_str()) == 1 && picture.image->tileCount == 12;
      },
      [&] { StbDecode(bytes); });
  if (!loaded) state.SkipWithError("picture did not load");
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

BENCHMARK_CAPTURE(Decode, bmp24, "decode.bmp", "-alpha off")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, tga32, "decode.tga", "-compress None")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, tga32_rle, "decode_rle.tga", "-compress RLE")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, tga24, "decode24.tga", "-alpha off -compress None")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, png, "decode.png", "")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, jpeg, "decode.jpg", "-alpha off -quality 90")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, ppm, "decode.ppm", "-alpha off")->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(LoadAndTile, png, "load.png", "")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadAndTile, tga32, "load.tga", "-compress None")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadAndTile, tga32_rle, "load_rle.tga", "-compress RLE")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadAndTile, tga24, "load24.tga", "-alpha off -compress None")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadAndTile, jpeg, "load.jpg", "-alpha off -quality 90")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadAndTile, bmp24, "load.bmp", "-alpha off")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadAndTile, ppm, "load.ppm", "-alpha off")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DrawFiftyPictures)->Unit(benchmark::kMillisecond)->UseRealTime();
