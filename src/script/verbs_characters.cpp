// The actor character.
#include "script/verbs.h"

void VerbAnim(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbAnima(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbAnimate(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbAttach(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbDetach(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbHideshadow(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbLoop(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbMorph(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbRotate(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbRotatea(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbRun(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbSetchar(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbShowshadow(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbWalk(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbWalka(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbWear(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}
