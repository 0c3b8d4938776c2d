// The fixed recipe table: two items dropped on each other become a third, and the hero remarks on it.
#include "models/item_object.h"
#include "platform/names.h"
#include "script/event_queue.h"
#include "ui/inventory.h"

namespace {

struct Recipe {
  int number;
  const char* first;
  const char* second;
  const char* alsoNeeded;  // one of the two names contains it too; null when nothing more
};

// In the order they are tried; a recipe may have more than one row.
constexpr Recipe kRecipes[] = {
    {1, "brush", "paste", nullptr},       {2, "horseshoe", "thread", nullptr}, {3, "icecream", "tongs", nullptr},
    {4, "scoop", "wood", "tar"},          {5, "ampa", "speaker", nullptr},     {6, "ampa", "vactube", nullptr},
    {7, "ampspeak", "vactube", nullptr}, {7, "ampvac", "speaker", nullptr},
};

struct Outcome {
  const char* result;
  const char* reaction;
};

constexpr Outcome kOutcomes[] = {
    {"brushpaste", "talk o gamegendk"}, {"shoethread", "talk e chap2gen"}, {"creamtongs", "talk f chap3gen"},
    {"shovel", "talk p gamegendk"},     {"ampspeak", "talk i chap8gen"},   {"ampvac", "talk h chap8gen"},
    {"superamp", "talk g chap8gen"},
};

bool Pair(const char* a, const char* b, const char* first, const char* second) {
  return ContainsNoCase(a, first) && ContainsNoCase(b, second);
}

}  // namespace

int Inventory::FindRecipe(const char* nameA, const char* nameB) {
  for (const Recipe& r : kRecipes) {
    if (!Pair(nameA, nameB, r.first, r.second) && !Pair(nameB, nameA, r.first, r.second)) continue;
    if (r.alsoNeeded && !ContainsNoCase(nameA, r.alsoNeeded) && !ContainsNoCase(nameB, r.alsoNeeded)) continue;
    return r.number;
  }
  return 0;
}

int Inventory::CombineItems(InventorySlot* target, InventorySlot* held) {
  if (!target->model || !held->model) return 0;
  const int recipe = FindRecipe(target->model->name, held->model->name);
  if (recipe == 0) return 0;
  const Outcome& outcome = kOutcomes[recipe - 1];
  // The result takes the first frame not held, while both ingredients still hold theirs.
  AddItem(outcome.result, 0);
  ReturnHeldItem();
  for (InventorySlot* used : {target, held}) {
    used->state = kSlotUsed;
    used->frame = nullptr;
  }
  Relayout();
  if (TheEventQueue) {
    TheEventQueue->ClearEvents();
    TheEventQueue->QueueEvents(outcome.reaction, nullptr, 0);
  }
  return 1;
}
