// Locations, scenes, the camera and lights.
#include "script/verbs.h"

#include "scene/location.h"
#include "scene/scene.h"

void VerbConvert(EventQueue& queue, const EventRecord& event) {
  if (TheCurrentScene) TheCurrentScene->camera.Convert(1);
  CompleteAtOnce(queue, event);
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
