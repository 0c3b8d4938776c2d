/*
 * Builds a small world around a real test device so that the inventory bar can be loaded, used and
 * drawn. The constructor opens the device and sets the globals before it makes the world, the
 * state and the inventory; if the device fails, it stops there. Layouts pass through files: models
 * and records are written to the temporary folder, and the inventory loads them back as it would
 * game data. Drawing returns an image whose pixels NearRgb compares.
 */
#include "inventory_stage.h"

#include <cstdlib>

#include "app/device.h"
#include "gltf/gltf_builder.h"
#include "objects2d/animation2d.h"
#include "platform/copy_text.h"
#include "platform/resource_cache.h"
#include "scene/record_io.h"
#include "support/camera_body.h"
#include "support/interface_files.h"
#include "ui/interface.h"

InventoryStage::InventoryStage() {
  if (!OpenTestDevice(&device_, &why_)) return;
  TheDevice = device_.device;
  new ResourceCache;
  WriteFlatTga(dir.Prepare(kFramePicture), kFrameSide, kFrameSide, kFrameColour);
  WriteFlatTga(dir.Prepare("elements\\effects\\particles\\backdrop.tga"), 200, 200, kBackdropColour);
  world = std::make_unique<InterfaceWorld>();
  state = std::make_unique<GameState>();
  inventory = std::make_unique<Inventory>();
  // White light from the viewer's side onto the items' faces.
  light.light.Type = D3DLIGHT_DIRECTIONAL;
  light.light.Direction = {0, 0, -1};
  light.light.Diffuse = {1, 1, 1, 0};
}

InventoryStage::~InventoryStage() {
  // These are released by hand because members are otherwise destroyed only after this body, when
  // the cache and the device would already be gone.
  inventory.reset();
  world.reset();
  state.reset();
  delete TheResourceCache;
  TheResourceCache = nullptr;
  TheDevice = nullptr;
  if (device_.device) CloseTestDevice(&device_);
}

std::unique_ptr<ItemObject> InventoryStage::BarItem(const std::string& name, ItemColour colour) {
  const std::string path = "items\\" + name + "_model.gr2";
  // The content is a binary glTF quad in one flat colour, although the path ends in ".gr2".
  gltf::WriteFile(dir.Prepare(path), gltf::WriteGlb(gltf::QuadItem(name + ".png", colour.r, colour.g, colour.b)));
  std::unique_ptr<ItemObject> item(static_cast<ItemObject*>(CreateInventoryItem()));
  item->SetName(path.c_str());
  item->scale[0] = item->scale[1] = item->scale[2] = kItemScale;
  item->material.Diffuse = {1, 1, 1, 1};
  // Without ambient reflection the item's brightness comes from the lights alone, so a test can
  // tell which light reached it.
  item->material.Ambient = {0, 0, 0, 1};
  return item;
}

std::unique_ptr<SceneObject> InventoryStage::Frame() {
  auto frame = std::make_unique<Animation2D>();
  CopyText(frame->name, kFramePicture);
  frame->playFlags = 0;
  return frame;
}

void InventoryStage::WriteLayout(const std::string& path, const std::vector<SceneObject*>& records,
                                 const float (&ambient)[3]) {
  SceneFileWriter w(dir.Prepare(path));
  w.Object(light);
  w.Name("scenes\\bar.dk4");
  for (SceneObject* record : records) w.Object(*record);
  CameraBody camera;
  // The layout's ambient colour travels in its camera record.
  std::copy(ambient, ambient + 3, camera.ambient);
  w.Tag(kChunkCamera);
  WriteCameraBody(w.file(), camera);
  w.Done();
}

void InventoryStage::LoadBar(const std::vector<std::string>& items, int frames) {
  std::vector<std::unique_ptr<SceneObject>> records;
  for (const std::string& name : items) records.push_back(BarItem(name));
  for (int i = 0; i < frames; ++i) records.push_back(Frame());
  // These plain pointers are borrowed from records, which must live until the layout is written.
  std::vector<SceneObject*> written;
  for (const auto& r : records) written.push_back(r.get());
  WriteLayout("scenes\\bar_inventory.dk4", written);
  inventory->LoadLayout("scenes\\bar_inventory.dk4");
}

InventorySlot* InventoryStage::Slot(const char* name) {
  for (const auto& slot : inventory->slots)
    if (std::string(slot->name) == name) return slot.get();
  return nullptr;
}

d3d8test::Image InventoryStage::Draw(std::uint32_t background) {
  return DrawInterfaceFrame(device_.device, background);
}

bool NearRgb(std::uint32_t pixel, ItemColour colour, int tolerance) {
  // The channels arrive as signed numbers, so a difference may be negative. With a tolerance of 4,
  // green 251 still matches 255; alpha is not compared.
  auto close = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
  return close((pixel >> 16) & 0xFF, colour.r) && close((pixel >> 8) & 0xFF, colour.g) && close(pixel & 0xFF, colour.b);
}
