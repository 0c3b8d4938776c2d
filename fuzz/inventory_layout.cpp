// Inventory layout files from untrusted bytes over real item models: read, then items taken,
// inserted, hovered, picked up, dropped on each other and on the floor, used, returned and removed
// while the bar updates and draws, and the layout dropped again.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "gltf/gltf_builder.h"
#include "platform/resource_cache.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "support/fuzz_input.h"
#include "ui/inventory.h"

namespace {

constexpr const char* kNames[] = {"key", "rope", "brush", "paste", "nothing"};

// The models the seeds name, in a working folder of this process's own.
void PrepareFolder() {
  FuzzFolder("inventory", true);
  std::filesystem::create_directories("items");
  for (const char* name : {"key", "rope", "brush", "paste", "brushpaste"})
    gltf::WriteFile("items/" + std::string(name) + "_model.gr2",
                    gltf::WriteGlb(gltf::QuadItem(std::string(name) + ".png", 200, 100, 50)));
  gltf::WriteFile("items/key_idle1.gr2", gltf::WriteGlb(gltf::PropAnimation("idle1")));
}

void Use(Inventory& bar) {
  for (const char* name : kNames) bar.AddItem(name, 0);
  bar.AddItem("key", 1);
  bar.Relayout();
  bar.Toggle();
  for (int i = 0; i < 6; ++i) {
    const auto x = static_cast<std::int16_t>(100 + 120 * i);
    bar.HoverItem(x, 64);
    bar.Update(0.1f);
    if (bar.OnBarPress(x, 64, i % 2)) {
      bar.CombineTarget();
      bar.ItemUnderMouse();
      if (i % 3 == 0) {
        bar.ConsumeHeldItem();
      } else if (!bar.DropHeldItem(static_cast<std::int16_t>(x + 120), 64)) {
        bar.ReturnHeldItem();
      }
    }
    bar.Draw();
  }
  bar.UseItem("rope");
  bar.ReturnItem("rope");
  bar.RemoveItem("paste");
  for (int i = 0; i < 40; ++i) bar.Update(0.1f);
  bar.FinishTakeOrReturn();
  bar.Draw();
  for (const auto& slot : bar.slots)
    if (!bar.HasItem(slot->name)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool prepared = (PrepareFolder(), true);
  (void)prepared;
  WriteFuzzInput("input_inventory.dk4", data, size);
  ResourceCache cache;
  GameState state;
  EventQueue queue;
  TheEventQueue = &queue;
  Scene scene;
  TheCurrentScene = &scene;
  {
    Inventory bar;
    bar.LoadLayout("input_inventory.dk4");
    Use(bar);
    state.Reset();
    bar.LoadLayout("other_inventory.dk4");
    Use(bar);
  }
  TheCurrentScene = nullptr;
  TheEventQueue = nullptr;
  return 0;
}
