// Locations, scenes, the camera and lights.
#include "script/verbs.h"

void VerbConvert(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbLight(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbLocation(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbScene(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbUpdate(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbUpdatemusic(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}
