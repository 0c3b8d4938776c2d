// Scene objects and doors.
#include "script/verbs.h"

#include "objects2d/animation2d.h"
#include "scene/location.h"
#include "scene/scene.h"

void VerbClose(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbHide(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbOpen(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbOpena(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}

namespace {

// The object that "play" and "playa" start: with a word, the first of the current scene whose
// name holds it; without, the queue's owner when it is a flip-book.
SceneObject* PlayTarget(EventQueue& queue, const EventRecord& event) {
  if (event.arg1[0]) return TheCurrentScene ? TheCurrentScene->FindObject(event.arg1, 1, 0) : nullptr;
  return queue.owner && queue.owner->typeTag == kTagAnimation2D ? queue.owner : nullptr;
}

// Whether a flip-book takes a start now: its flags may refuse it (a run already going on from an
// interval would then report to a script that started nothing).
bool TakesStart(const SceneObject* object) {
  if (object->typeTag != kTagAnimation2D) return false;
  const Animation2D* animation = static_cast<const Animation2D*>(object);
  if (!(animation->playFlags & PlayWhenClicked)) return false;
  return !(animation->playState == kPlayFinished && (animation->playFlags & OnlyPlayOnce));
}

// Whether a flip-book is on a run that will end and report "play": a continuous one never ends.
bool RunWillReport(const SceneObject* object) {
  const Animation2D* animation = static_cast<const Animation2D*>(object);
  return (animation->playState == kPlayForward || animation->playState == kPlayBackward) &&
         !(animation->playFlags & PlayContinuously);
}

}  // namespace

void VerbPlay(EventQueue& queue, const EventRecord& event) {
  SceneObject* object = PlayTarget(queue, event);
  if (!object) return CompleteAtOnce(queue, event);
  const bool takesStart = TakesStart(object);
  object->Play();
  if (!takesStart || !RunWillReport(object)) return CompleteAtOnce(queue, event);
  object->notifyQueue = &queue;  // waits for the run's "play"
}

void VerbPlaya(EventQueue& queue, const EventRecord& event) {
  if (SceneObject* object = PlayTarget(queue, event)) {
    object->Play();
    object->notifyQueue = nullptr;
  }
  CompleteAtOnce(queue, event);
}

void VerbShow(EventQueue& queue, const EventRecord& event) {
  CompleteAtOnce(queue, event);  // no performer yet
}
