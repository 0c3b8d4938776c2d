// Conversations.
#include "script/verbs.h"

void VerbRetalk(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbTalk(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbTalka(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}
