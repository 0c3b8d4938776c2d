// Inventory.
#include "script/verbs.h"

void VerbInsert(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbRemove(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbReplace(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbTake(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbUse(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}
