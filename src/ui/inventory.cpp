// The owned items: the layout file, the slots and what the script verbs do to them, and the
// places of the bar.
#include "ui/inventory.h"

#include <strings.h>

#include <algorithm>

#include "app/log.h"
#include "characters/walking_character.h"
#include "host/win32/files.h"
#include "models/item_object.h"
#include "objects2d/animation2d.h"
#include "objects2d/object2d.h"
#include "platform/copy_text.h"
#include "platform/names.h"
#include "platform/sound_system.h"
#include "scene/location.h"
#include "scene/record_io.h"
#include "scene/scene.h"
#include "scene/scene_camera.h"
#include "script/event_queue.h"

// Keeps the list of owned items and the bar's resources. LoadLayout fills itemModels and frames,
// and the slots then borrow plain pointers into both, so the slots must go before the models and
// frames do. The item verbs find a slot by a part of its name and change its state, frame or place
// in the list. At most one slot is active, and code that deletes it or changes its state must let
// go of it first, mostly through Release. Relayout then spreads the items left in the bar.
Inventory* TheInventory = nullptr;

namespace {

constexpr int kSlotWidth = 120;
constexpr int kSlotTop = 4;
constexpr std::size_t kSceneNameBytes = 256;
constexpr const char* kBackdropPicture = "elements\\effects\\particles\\backdrop.tga";

}  // namespace

Inventory::Inventory() {
  barLight.lightIndex = kBarLightIndex;
  TheInventory = this;
}

Inventory::~Inventory() {
  Clear();
  delete backdrop;
  if (TheInventory == this) TheInventory = nullptr;
}

void Inventory::LoadLayout(const char* path) {
  if (strcasecmp(path, layoutPath) == 0) return;
  CopyText(layoutPath, path);
  Clear();
  bool whole = false;
  if (std::FILE* file = DataFileOpen(path, "rb")) {
    whole = ReadLayoutRecords(file);
    std::fclose(file);
  }
  // Without frames the bar never opens, so the owned items cannot be used: the player is told.
  if (!whole || frames.empty())
    TellOnce("The inventory layout file \"%s\" is missing or damaged%s.", path,
             frames.empty() ? ": the inventory bar cannot open" : "");
  if (!backdrop) CreateBackdrop();
}

bool Inventory::ReadLayoutRecords(std::FILE* file) {
  std::uint32_t tag = 0;
  while (ReadU32(file, &tag)) {
    if (tag == kChunkDone) return true;
    if (tag == kTagLight) {
      barLight.Load(file);
    } else if (tag == kChunkSceneName) {
      std::fseek(file, kSceneNameBytes, SEEK_CUR);
    } else if (tag == kTagInventoryItem) {
      std::unique_ptr<ItemObject> item(static_cast<ItemObject*>(CreateInventoryItem()));
      item->Load(file);
      item->SetActive(1);
      item->inInventory = 1;
      itemModels.push_back(std::move(item));
    } else if (tag == kTagAnimation2D) {
      auto frame = std::make_unique<Animation2D>();
      frame->Load(file);
      frame->SetActive(1);
      frames.push_back(std::move(frame));
    } else if (tag == kChunkCamera) {
      SceneCamera camera;
      camera.Load(file);
      std::copy(camera.ambient, camera.ambient + 3, ambientColour);
    }
    // Any other tag: the next four bytes are read as a tag.
  }
  return false;
}

void Inventory::CreateBackdrop() {
  auto* picture = new Object2D;
  // Without its picture the backdrop stays null, and Draw then shows the arriving item without it.
  if (!picture->SetName(kBackdropPicture)) {
    delete picture;
    return;
  }
  picture->visible = 1;
  picture->active = 1;
  picture->alphaBlend = 1;
  // Centres the picture in the 800 x 600 window: one of 256 x 256 is placed at (272, 172).
  picture->position[0] = static_cast<float>((800 - picture->width) / 2);
  picture->position[1] = static_cast<float>((600 - picture->height) / 2);
  backdrop = picture;
}

void Inventory::Clear() {
  // The slots go first, because Release still calls the active slot's model, which the next line
  // deletes.
  DeleteSlots();
  itemModels.clear();
  frames.clear();
}

void Inventory::DeleteSlots() {
  if (activeSlot) Release(activeSlot);
  slots.clear();
}

bool Inventory::TakeRunning() const { return activeSlot && activeSlot->state == kSlotTaking; }

// Needs an active slot, so callers ask TakeRunning first. The take is fully wound up, with
// activeSlot and takeQueue cleared, before the queue hears "take".
void Inventory::EndTake() {
  InventorySlot* slot = activeSlot;
  takeTimer = 0;
  if (slot->model) slot->model->SetSpinning(0);
  slot->state = kSlotInBar;
  activeSlot = nullptr;
  EventQueue* queue = takeQueue ? takeQueue : TheEventQueue;
  takeQueue = nullptr;
  if (queue) queue->EventDone("take");
  Relayout();
}

// Leaves the slot's state as it was and does no layout; both are up to the caller. For a slot that
// is not active it does nothing.
void Inventory::Release(InventorySlot* slot) {
  if (slot != activeSlot) return;
  if (TakeRunning()) {
    // The waiting "take" must not wait for a slot that is gone.
    EventQueue* queue = takeQueue ? takeQueue : TheEventQueue;
    takeQueue = nullptr;
    takeTimer = 0;
    if (queue) queue->EventDone("take");
  }
  if (slot->model) slot->model->SetSpinning(0);
  activeSlot = nullptr;
}

InventorySlot* Inventory::NewSlot(const char* name) {
  auto slot = std::make_unique<InventorySlot>();
  CopyText(slot->name, name);
  // The first model in layout order whose name contains the slot's name wins, so the order of the
  // layout file matters. With no match the slot has no model, which the other methods check for.
  for (const auto& item : itemModels) {
    if (ContainsNoCase(item->name, slot->name)) {
      slot->model = item.get();
      break;
    }
  }
  slots.push_back(std::move(slot));
  // The list holds pointers to the slots, so this address stays valid when the list grows.
  return slots.back().get();
}

// A frame carries no mark of its own: it is free when no slot points to it. Setting a slot's frame
// to null is thus all it takes to give it back. When all are held the result is null and the slot
// goes without.
Animation2D* Inventory::FreeFrame() {
  for (const auto& frame : frames) {
    const bool held = std::any_of(slots.begin(), slots.end(), [&](const auto& s) { return s->frame == frame.get(); });
    if (!held) return frame.get();
  }
  return nullptr;
}

void Inventory::AddItem(const char* name, std::int32_t animate) {
  // An empty name names no item.
  if (!name || !name[0]) return;
  if (animate) {
    // One take at a time, and nothing stays on the cursor while the new item arrives.
    if (activeSlot) FinishTakeOrReturn();
    // This has to follow the line above, since Toggle refuses to close the bar while an item is
    // held.
    if (open) Toggle();
  }
  if (TheCurrentScene) {
    if (SceneObject* sceneItem = TheCurrentScene->FindObject(name, 1, kTagItem)) sceneItem->Hide();
  }
  // The frame is chosen before the slot joins the list, so the new slot holds none yet.
  Animation2D* frame = FreeFrame();
  InventorySlot* slot = NewSlot(name);
  slot->frame = frame;
  if (!animate) {
    // There is no layout here; CombineItems runs Relayout itself once its ingredients are marked
    // as used.
    slot->state = kSlotInBar;
    return;
  }
  if (TheSoundSystem) TheSoundSystem->Play("sounds\\inventory.wav", 0, -1, nullptr);
  slot->state = kSlotTaking;
  if (slot->model) {
    // Item positions count from the window's centre, so (0, 0) puts the arriving item in the
    // middle.
    slot->model->position[0] = 0;
    slot->model->position[1] = 0;
    slot->model->SetSpinning(1);
  }
  activeSlot = slot;
  takeTimer = kTakeSeconds;
}

void Inventory::RestoreItem(const char* name, std::int16_t state) {
  if (!name || !name[0]) return;
  // Only the bar and the used items outlast a game: a slot saved while taken, held or in an
  // unknown state comes back into the bar rather than stay invisible for good.
  if (state != kSlotUsed) state = kSlotInBar;
  // A used item is not shown, so it takes no frame away from those in the bar.
  Animation2D* frame = state == kSlotInBar ? FreeFrame() : nullptr;
  InventorySlot* slot = NewSlot(name);
  slot->state = state;
  slot->frame = frame;
}

InventorySlot* Inventory::FirstSlotNamed(const char* text) {
  for (const auto& slot : slots)
    if (ContainsNoCase(slot->name, text)) return slot.get();
  return nullptr;
}

void Inventory::RemoveItem(const char* text) {
  InventorySlot* slot = FirstSlotNamed(text);
  if (!slot) return;
  // Must come before the erase, or activeSlot would point to a deleted slot and a running take
  // would never report its end.
  Release(slot);
  std::erase_if(slots, [&](const auto& s) { return s.get() == slot; });
  Relayout();
}

void Inventory::ReturnItem(const char* text) {
  InventorySlot* slot = FirstSlotNamed(text);
  if (!slot || slot->state == kSlotInBar) return;
  Release(slot);
  slot->state = kSlotInBar;
  // Dropped before the search so that the slot's own frame counts as free. Otherwise, with every
  // frame held, FreeFrame would find none.
  slot->frame = nullptr;
  slot->frame = FreeFrame();
  Relayout();
}

void Inventory::UseItem(const char* text) {
  InventorySlot* slot = FirstSlotNamed(text);
  if (!slot) return;
  Release(slot);
  slot->state = kSlotUsed;
  slot->frame = nullptr;
  Relayout();
}

std::int32_t Inventory::HasItem(const char* text) {
  for (const auto& slot : slots)
    if (ContainsNoCase(slot->name, text) || ContainsNoCase(text, slot->name)) return 1;
  return 0;
}

void Inventory::Relayout() {
  const int n = static_cast<int>(
      std::count_if(slots.begin(), slots.end(), [](const auto& s) { return s->state == kSlotInBar; }));
  // Three items start at (800 - 360) / 2 = 220. Their frames land at 216, 336 and 456, their
  // models at -116, 4 and 124 from the window's centre.
  int x = (800 - kSlotWidth * n) / 2;
  for (const auto& slot : slots) {
    if (slot->state != kSlotInBar) continue;
    if (slot->frame) {
      slot->frame->position[0] = static_cast<float>(x - 4);
      slot->frame->position[1] = 0;
    }
    // Centred on (x + 64, 64) in window pixels.
    if (slot->model) {
      slot->model->position[0] = static_cast<float>(x - 336);
      slot->model->position[1] = 236;
    }
    x += kSlotWidth;
  }
}

// With three shown items the first covers x from 220 to 339, the second 340 to 459 and the third
// 460 to 579, with y from 4 to 123. Used and arriving items take up no place.
InventorySlot* Inventory::SlotAt(std::int16_t x, std::int16_t y) {
  auto shown = [](const auto& s) { return s->state == kSlotInBar || s->state == kSlotHeld; };
  const int n = static_cast<int>(std::count_if(slots.begin(), slots.end(), shown));
  int left = (800 - kSlotWidth * n) / 2;
  for (const auto& slot : slots) {
    if (!shown(slot)) continue;
    // A held item keeps its place, so the rectangles match the drawn frames.
    if (x >= left && x < left + kSlotWidth && y >= kSlotTop && y < kSlotTop + kSlotWidth) return slot.get();
    left += kSlotWidth;
  }
  return nullptr;
}

int Inventory::IsBarEmpty() {
  return std::none_of(slots.begin(), slots.end(), [](const auto& s) { return s->state == kSlotInBar; }) ? 1 : 0;
}

void Inventory::Toggle() {
  if (frames.empty() || (activeSlot && activeSlot->state == kSlotHeld)) return;
  open = open ? 0 : 1;
  if (!open) {
    if (TakeRunning()) {
      // Closing cuts a running take short, so the item lands in the bar and the script goes on. A
      // hovered item merely stops spinning.
      EndTake();
    } else if (activeSlot) {
      if (activeSlot->model) activeSlot->model->SetSpinning(0);
      activeSlot = nullptr;
    }
  } else {
    if (TheSoundSystem) TheSoundSystem->Play("sounds\\over.wav", 0, -1, nullptr);
    if (IsBarEmpty()) {
      // An empty bar shows one frame in the middle, which Draw renders. Relayout moves it again
      // once an item in the bar uses it.
      Animation2D* first = frames.front().get();
      first->position[0] = static_cast<float>((800 - first->width) / 2);
      first->position[1] = 0;
    }
  }
  // In both directions the player and his follower stop where they are.
  StopPlayerAndFollower();
}
