// A thing the hero can take. In a scene it draws and picks like any model and hides once the
// inventory owns an item of its name; in the inventory bar it is drawn flat around its screen
// place, picked by a square there, and can spin while examined or held.
#pragma once

#include <cstdint>

#include "models/animated_model.h"

class ItemObject : public AnimatedModel {
 public:
  ItemObject();
  ~ItemObject() override;

  void Render() override;
  void Update(float dt) override;
  int HitTest(std::int16_t x, std::int16_t y) override;
  void Refresh() override;

  // Starting saves the rotation; stopping puts it back exactly.
  void SetSpinning(int on);

  std::uint32_t inInventory = 0;  // position x, y: offsets of its window place from the centre
  std::uint32_t spinning = 0;
  float savedRotation[3] = {0, 0, 0};
};

SceneObject* CreateItemObject();
// The bar's own items: the same class, flagged and tagged as inventory items.
SceneObject* CreateInventoryItem();
