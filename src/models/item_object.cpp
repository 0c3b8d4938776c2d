/*
 * Draws, picks and turns a takeable object in two settings chosen by inInventory: as an ordinary
 * scene model, or at a fixed window place with a square pick area. Refresh hides it while the
 * inventory holds an item of its name, and Update turns it only between the two SetSpinning calls
 * that save and restore its rotation.
 */
#include "models/item_object.h"

#include <algorithm>
#include <cstring>

#include "models/model_resource.h"
#include "ui/inventory.h"

namespace {

constexpr float kDegree = 3.14159265358979f / 180.0f;
constexpr float kFullTurn = 360 * kDegree;
constexpr int kPickHalfSide = 50;

// Toward zero as a 16-bit number; places out of range give 0 rather than an undefined conversion.
std::int16_t WindowCoordinate(float value) {
  // The range test is negated so that NaN, which fails both comparisons, gives 0 too.
  if (!(value > -2147483520.0f && value < 2147483520.0f)) return 0;
  return static_cast<std::int16_t>(static_cast<std::int32_t>(value));
}

}  // namespace

SceneObject* CreateItemObject() { return new ItemObject; }

SceneObject* CreateInventoryItem() {
  auto* item = new ItemObject;
  item->inInventory = 1;
  item->typeTag = kTagInventoryItem;
  return item;
}

ItemObject::ItemObject() { typeTag = kTagItem; }

ItemObject::~ItemObject() = default;

void ItemObject::SetSpinning(int on) {
  const std::uint32_t wanted = on ? 1 : 0;
  // A repeated start must not save the already turned rotation over the original one.
  if (wanted == spinning) return;
  spinning = wanted;
  if (spinning)
    std::memcpy(savedRotation, rotation, sizeof rotation);
  else
    std::memcpy(rotation, savedRotation, sizeof rotation);
}

// About 200 degrees a second, never less than one degree a frame.
void ItemObject::Update(float dt) {
  AnimatedModel::Update(dt);
  if (!spinning) return;
  rotation[1] += std::max(200 * dt, 1.0f) * kDegree;
  if (rotation[1] > kFullTurn) rotation[1] -= kFullTurn;
}

void ItemObject::Render() {
  if (!IsVisible()) return;
  if (!inInventory) return ModelObject::Render();
  if (ModelResource* model = Model()) model->DrawInInventory(this);
}

int ItemObject::HitTest(std::int16_t x, std::int16_t y) {
  if (!inInventory) return ModelObject::HitTest(x, y);
  if (!IsVisible()) return 0;
  // The centre is window (400, 300) and y points up: position (100, 50) gives (500, 250), so x 450
  // to 549 and y 200 to 299 hit.
  const int cx = WindowCoordinate(position[0] + 400), cy = WindowCoordinate(300 - position[1]);
  return x >= cx - kPickHalfSide && x < cx + kPickHalfSide && y >= cy - kPickHalfSide && y < cy + kPickHalfSide ? 1 : 0;
}

void ItemObject::Refresh() {
  SceneObject::Refresh();
  if (!active) return;
  if (TheInventory && TheInventory->HasItem(name))
    Hide();
  else if (!visibilityCondition[0])
    Show();
}
