// The inventory on the real device: a data folder with the bar's pictures and item models from the
// test-model builder, layout files written by the test, and the main queue, the interface, the
// game state and a current scene around it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/d3d8/d3d8_testing.h"
#include "models/item_object.h"
#include "state/game_state.h"
#include "support/d3d8_device.h"
#include "support/scene_files.h"
#include "ui/inventory.h"
#include "ui_fixture.h"

// The bar's pictures: frames of 128 x 128, the take animation's backdrop of 200 x 200.
constexpr int kFrameSide = 128;
constexpr std::uint32_t kFrameColour = 0xFF203040;
constexpr std::uint32_t kBackdropColour = 0xFF606000;
constexpr const char* kFramePicture = "elements\\interface\\inventory\\frame.tga";
// Bar items are quads of 60 x 60 pixels.
constexpr float kItemScale = 30;

struct ItemColour {
  std::uint8_t r, g, b;
};

class InventoryStage {
 public:
  InventoryStage();  // check ok()
  ~InventoryStage();
  InventoryStage(const InventoryStage&) = delete;
  InventoryStage& operator=(const InventoryStage&) = delete;

  bool ok() const { return device_.device != nullptr; }
  const std::string& why() const { return why_; }

  // Writes "items\<name>_model.gr2", a quad of that colour, and a bar item showing it, unlit by
  // its material's ambient part.
  std::unique_ptr<ItemObject> BarItem(const std::string& name, ItemColour colour = {255, 255, 255});
  // A frame record showing kFramePicture.
  static std::unique_ptr<SceneObject> Frame();
  // A layout file: the bar light, a scene name, the records, a camera with that ambient, "DONE".
  void WriteLayout(const std::string& path, const std::vector<SceneObject*>& records,
                   const float (&ambient)[3] = {0, 0, 0});
  // Writes "scenes\bar_inventory.dk4" with these items and `frames` frames, and loads it.
  void LoadBar(const std::vector<std::string>& items, int frames = 4);
  // The slot named so, or none.
  InventorySlot* Slot(const char* name);

  // Updates the interface (and with it the bar) and draws its overlay over `background`.
  d3d8test::Image Draw(std::uint32_t background = 0xFF000000);
  // The bar's light; written into every layout file.
  LightObject light;
  TempDataDir dir;
  std::unique_ptr<InterfaceWorld> world;
  std::unique_ptr<GameState> state;
  std::unique_ptr<Inventory> inventory;

 private:
  TestDevice device_;
  std::string why_;
};

bool NearRgb(std::uint32_t pixel, ItemColour colour, int tolerance = 12);
