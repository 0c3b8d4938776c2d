// Reads arbitrary bytes as the texture flip-book descriptions beside a model ("hero_fb.txt" and
// "hero_talk.txt", their converted twins when the first byte is odd), then plays them on the main,
// overlay and talk channels while the model animates.
#include <cstdint>
#include <cstring>
#include <string>

#include "models/model_resource.h"
#include "platform/copy_text.h"
#include "support/fuzz_input.h"

namespace {

void Step(ModelResource& model, const D3DMATRIX& world, int frames) {
  for (int i = 0; i < frames && model.flipbookRunning; ++i) {
    model.Animate(nullptr, 0.05f * static_cast<float>(i % 7), world);
    const FlipbookRecord* flipbook = model.flipbookChannel.flipbook;
    const int count = flipbook && flipbook->frameCount > 1 ? flipbook->frameCount : 1;
    if (model.flipbookFrame < 0 || model.flipbookFrame > count) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  FuzzFolder("flipbook", true);
  for (const char* name : {"hero_fb", "hero_talk"}) WriteFuzzTextFile(name, data, size);
  // Only the model's name matters for its companion files; it needs no model file.
  ModelResource model;
  CopyText(model.path, "hero_model.gr2");
  if (!model.LoadAnimation("fb") || !model.LoadAnimation("talk")) return 0;
  for (const auto& record : model.animations) {
    const FlipbookRecord* flipbook = record->flipbook;
    if (!flipbook || !std::memchr(flipbook->frameName, 0, sizeof flipbook->frameName) ||
        !std::memchr(flipbook->replacedTexture, 0, sizeof flipbook->replacedTexture))
      __builtin_trap();
  }
  D3DMATRIX world{};
  world._11 = world._22 = world._33 = world._44 = 1;
  if (!model.PlayMain("fb", "", data[0] >> 4)) __builtin_trap();
  Step(model, world, 64);
  model.PlayOverlay("fb", 2);
  Step(model, world, 64);
  model.StartTalk();
  Step(model, world, 16);
  model.StopTalk();
  if (model.flipbookRunning && model.flipbookKind == 1) __builtin_trap();
  return 0;
}
