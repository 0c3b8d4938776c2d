// The inventory verbs; each does nothing and completes at once without an inventory.
#include "script/verbs.h"
#include "ui/inventory.h"

void VerbInsert(EventQueue& queue, const EventRecord& event) {
  if (TheInventory) {
    TheInventory->AddItem(event.arg1, 0);
    TheInventory->Relayout();
  }
  CompleteAtOnce(queue, event);
}

void VerbRemove(EventQueue& queue, const EventRecord& event) {
  if (TheInventory) TheInventory->RemoveItem(event.arg1);
  CompleteAtOnce(queue, event);
}

void VerbReplace(EventQueue& queue, const EventRecord& event) {
  if (TheInventory) TheInventory->ReturnItem(event.arg1);
  CompleteAtOnce(queue, event);
}

// Waits for "take", told when the take animation ends.
void VerbTake(EventQueue& queue, const EventRecord& event) {
  // An empty word names no item: a take already running keeps its queue.
  if (!TheInventory || !event.arg1[0]) return CompleteAtOnce(queue, event);
  TheInventory->AddItem(event.arg1, 1);
  // A refused name starts no take, and nothing would report its end.
  if (!TheInventory->TakeRunning()) return CompleteAtOnce(queue, event);
  TheInventory->takeQueue = &queue;
}

void VerbUse(EventQueue& queue, const EventRecord& event) {
  if (TheInventory) TheInventory->UseItem(event.arg1);
  CompleteAtOnce(queue, event);
}
