// The bar on screen: the take animation, drawing under the bar's own light, and the mouse: hovering,
// picking an item up, dragging it and putting it back.
#include <cstring>

#include "app/device.h"
#include "app/window.h"
#include "models/item_object.h"
#include "objects2d/animation2d.h"
#include "objects2d/object2d.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "ui/interface.h"
#include "ui/inventory.h"

namespace {

// Runs the bar from frame to frame and answers the mouse. The methods share activeSlot, whose
// state tells whether that item is arriving, hovered or held. A drag starts in OnBarPress, follows
// the mouse in Update and ends in DropHeldItem, ReturnHeldItem or ConsumeHeldItem. heldHome keeps
// the model's place in the bar meanwhile and has meaning only during a drag. Models are placed
// from the window's centre with y upwards, so the pixel (400, 300) becomes (0, 0).
void PlaceAtMouse(ItemObject* model) {
  if (!model) return;
  model->position[0] = MouseX - 400;
  model->position[1] = 300 - MouseY;
}

}  // namespace

void Inventory::Update(float dt) {
  if (!open && !activeSlot) return;
  if (TakeRunning() && takeTimer != 0) {
    takeTimer -= dt;
    if (takeTimer <= 0) EndTake();
  } else if (activeSlot && activeSlot->state == kSlotHeld) {
    PlaceAtMouse(activeSlot->model);
  }
  for (const auto& frame : frames) frame->Update(dt);
  for (const auto& slot : slots)
    if (slot->model) slot->model->Update(dt);
}

void Inventory::Draw() {
  if (!open && !activeSlot) return;
  if (TheCurrentScene) TheCurrentScene->ReapplyLights(0);
  if (TheDevice) {
    // The bar's light is on only from here to the end of the drawing, so that it does not fall on
    // the scene.
    TheDevice->SetLight(kBarLightIndex, &barLight.light);
    TheDevice->LightEnable(kBarLightIndex, TRUE);
  }
  if (open && !activeSlot && IsBarEmpty() && !frames.empty()) frames.front()->Render();
  for (const auto& slot : slots) {
    if (slot->state != kSlotInBar && slot.get() != activeSlot) continue;
    // With the bar closed, only the active item and its backdrop are drawn, as when a take runs.
    if (!open) continue;
    if (slot->frame) slot->frame->Render();
    // The active model is left out here because it is drawn last, on top. Its frame is still
    // drawn, so a held item leaves an empty frame behind.
    if (slot.get() != activeSlot && slot->model) slot->model->Render();
  }
  // The arriving, hovered or held item goes over everything else of the bar.
  if (activeSlot) {
    if (activeSlot->state == kSlotTaking && backdrop) backdrop->Render();
    if (activeSlot->model) activeSlot->model->Render();
  }
  if (TheDevice) TheDevice->LightEnable(kBarLightIndex, FALSE);
  if (TheCurrentScene) TheCurrentScene->ReapplyLights(1);
}

SceneObject* Inventory::HoverItem(std::int16_t x, std::int16_t y) {
  if (itemModels.empty() || frames.empty()) return nullptr;
  // A held item is the answer wherever the mouse is, and the drag is not disturbed.
  if (activeSlot && activeSlot->state == kSlotHeld) return activeSlot->model;
  // The arriving item keeps the bar's attention until its take ends.
  if (TakeRunning()) return nullptr;
  InventorySlot* slot = TheInterface && TheInterface->CanInteract() ? SlotAt(x, y) : nullptr;
  if (slot && slot->model) {
    // Spinning is switched only when the mouse reaches another item, not on every call over the
    // same one.
    if (slot != activeSlot) {
      if (activeSlot && activeSlot->model) activeSlot->model->SetSpinning(0);
      activeSlot = slot;
      slot->model->SetSpinning(1);
    }
    return slot->model;
  }
  if (activeSlot) {
    if (activeSlot->model) activeSlot->model->SetSpinning(0);
    activeSlot = nullptr;
  }
  return nullptr;
}

SceneObject* Inventory::OnBarPress(std::int16_t x, std::int16_t y, std::int32_t skip) {
  if (TakeRunning() && takeTimer != 0) {
    // The press is swallowed; with Ctrl the animation ends on the next update.
    if (skip) takeTimer = 0.001f;
    return activeSlot->model;
  }
  if (!open) return nullptr;
  InventorySlot* slot = SlotAt(x, y);
  if (!slot || !slot->model) return nullptr;
  if (activeSlot && activeSlot != slot && activeSlot->model) activeSlot->model->SetSpinning(0);
  slot->state = kSlotHeld;
  // Saved before the mouse position overwrites it, as ReturnHeldItem and ConsumeHeldItem put the
  // model back from here.
  std::memcpy(heldHome, slot->model->position, sizeof heldHome);
  slot->model->position[0] = static_cast<float>(x - 400);
  slot->model->position[1] = static_cast<float>(300 - y);
  activeSlot = slot;
  return slot->model;
}

SceneObject* Inventory::DropHeldItem(std::int16_t x, std::int16_t y) {
  if (!activeSlot || activeSlot->state != kSlotHeld) return nullptr;
  InventorySlot* slot = SlotAt(x, y);
  if (!slot) return activeSlot->model;  // the caller tries it on the scene's objects
  // Dropped on its own place, the item simply goes back. After a successful combination
  // CombineItems has already returned it, so the call below finds no active slot and does nothing.
  if (slot != activeSlot && !CombineItems(slot, activeSlot) && TheInterface)
    TheInterface->PlayRefusal("combine", activeSlot->model);
  ReturnHeldItem();
  return nullptr;
}

void Inventory::ReturnHeldItem() {
  if (!activeSlot) return;
  if (TakeRunning()) return EndTake();
  if (activeSlot->model) {
    activeSlot->model->SetSpinning(0);
    // A merely hovered item has not moved, and heldHome may still be from an earlier drag.
    if (activeSlot->state == kSlotHeld) std::memcpy(activeSlot->model->position, heldHome, sizeof heldHome);
  }
  activeSlot->state = kSlotInBar;
  activeSlot = nullptr;
}

void Inventory::ConsumeHeldItem() {
  // Release clears activeSlot, so the slot is remembered here for the steps after it.
  InventorySlot* slot = activeSlot;
  if (!slot) return;
  Release(slot);
  if (slot->model) std::memcpy(slot->model->position, heldHome, sizeof heldHome);
  slot->state = kSlotUsed;
  slot->frame = nullptr;
  Relayout();
}

SceneObject* Inventory::CombineTarget() {
  if (!activeSlot || !activeSlot->model) return nullptr;
  InventorySlot* slot = SlotAt(static_cast<std::int16_t>(MouseX), static_cast<std::int16_t>(MouseY));
  if (!slot || slot == activeSlot || !slot->model) return nullptr;
  // Asks the same recipe table by the same model names as CombineItems, so an item is offered as a
  // target only if dropping there would make something.
  return FindRecipe(slot->model->name, activeSlot->model->name) ? slot->model : nullptr;
}

SceneObject* Inventory::ItemUnderMouse() {
  if (!activeSlot) return nullptr;
  InventorySlot* slot = SlotAt(static_cast<std::int16_t>(MouseX), static_cast<std::int16_t>(MouseY));
  return slot ? slot->model : nullptr;
}

void Inventory::FinishTakeOrReturn() {
  if (TakeRunning())
    EndTake();
  else
    ReturnHeldItem();
}
