// The bar of owned items at the top of the screen: one slot per owned item in the order taken,
// shown as small spinning models in picture frames, with the take animation, dragging onto scene
// objects or onto other items (combined by a fixed recipe table), and the answer to "has". The
// models, frames, the bar's light and its ambient colour come from the layout file a location names.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "models/light_object.h"
#include "platform/link.h"

class Animation2D;
class EventQueue;
class ItemObject;
class Object2D;
class SceneObject;

// InventorySlot::state.
enum InventorySlotState : std::int16_t {
  kSlotTaking = 1,  // the take animation runs in the screen centre
  kSlotInBar = 3,
  kSlotHeld = 4,  // dragged on the cursor
  kSlotUsed = 5,  // hidden from the bar, still owned
};

// Seconds the take animation runs.
constexpr float kTakeSeconds = 2.75f;
// The device light the bar's items are lit by.
constexpr std::uint16_t kBarLightIndex = 99;

struct InventorySlot {
  char name[64] = "";
  ItemObject* model = nullptr;   // one of the layout's item models, or none
  Animation2D* frame = nullptr;  // one of the layout's frames, or none
  std::int16_t state = kSlotInBar;
};

class Inventory {
 public:
  Inventory();  // stores itself in TheInventory
  virtual ~Inventory();
  Inventory(const Inventory&) = delete;
  Inventory& operator=(const Inventory&) = delete;

  // Reads a layout file, unless it is the one already loaded; another one drops every owned item.
  void LoadLayout(const char* path);
  void Toggle();
  // A new slot; with animate the take animation runs and ends with "take" to takeQueue.
  void AddItem(const char* name, std::int32_t animate);
  // A slot read from a saved game.
  void RestoreItem(const char* name, std::int16_t state);
  // The first slot whose name contains the text: deleted, back in the bar, used.
  void RemoveItem(const char* text);
  void ReturnItem(const char* text);
  void UseItem(const char* text);
  // Some slot, in any state, whose name contains the text or is contained in it.
  std::int32_t HasItem(const char* text);

  void Update(float dt);
  void Draw();

  // Mouse support for the interface; each answers an item's model or none.
  SceneObject* HoverItem(std::int16_t x, std::int16_t y);
  SceneObject* OnBarPress(std::int16_t x, std::int16_t y, std::int32_t skip);
  SceneObject* DropHeldItem(std::int16_t x, std::int16_t y);
  void ConsumeHeldItem();
  void ReturnHeldItem();
  SceneObject* CombineTarget();
  SceneObject* ItemUnderMouse();
  // The application lost the focus: a running take ends at once, a held item goes back.
  void FinishTakeOrReturn();

  // Deletes the item models, the frames and the slots.
  void Clear();
  // Deletes every owned slot (a new game).
  void DeleteSlots();
  void Relayout();
  InventorySlot* SlotAt(std::int16_t x, std::int16_t y);
  int IsBarEmpty();
  // The recipe (1 to 7) the two model names make, in either order; 0 for none.
  static int FindRecipe(const char* nameA, const char* nameB);
  // Makes the recipe's result from the two slots; 0 when they make none.
  int CombineItems(InventorySlot* target, InventorySlot* held);

  // The take animation runs (an item arrives in the screen centre).
  bool TakeRunning() const;

  std::int32_t open = 0;
  LightObject barLight;
  float ambientColour[3] = {0, 0, 0};
  std::vector<std::unique_ptr<ItemObject>> itemModels;
  std::vector<std::unique_ptr<Animation2D>> frames;
  std::vector<std::unique_ptr<InventorySlot>> slots;
  InventorySlot* activeSlot = nullptr;
  float takeTimer = 0;
  float heldHome[3] = {0, 0, 0};
  char layoutPath[256] = "";
  Link<EventQueue> takeQueue;  // none: TheEventQueue
  Object2D* backdrop = nullptr;     // owned

 private:
  // Whether the records ended with their 'DONE' tag rather than with the file.
  bool ReadLayoutRecords(std::FILE* file);
  void CreateBackdrop();
  InventorySlot* NewSlot(const char* name);
  InventorySlot* FirstSlotNamed(const char* text);
  Animation2D* FreeFrame();
  // The running take ends: the item lands in the bar and the take queue hears "take".
  void EndTake();
  // A slot going away ends a take it runs, and is active no more.
  void Release(InventorySlot* slot);
};

extern Inventory* TheInventory;
