// Scene objects and doors.
#include <strings.h>

#include <cstdlib>

#include "models/door_object.h"
#include "objects2d/animation2d.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/verbs.h"

namespace {

// Instance words count from 1; an empty one means the first.
std::int16_t Instance(const char* word) { return static_cast<std::int16_t>(word[0] ? std::atoi(word) : 1); }

bool IsStayOpen(const EventRecord& event) { return ::strcasecmp(event.arg2, "stayopen") == 0; }

// The door a door verb names; "stayopen" in the second word is no instance.
DoorObject* DoorOf(const EventRecord& event) {
  return FindDoor(TheCurrentScene, event.arg1, IsStayOpen(event) ? 1 : Instance(event.arg2));
}

// Plays "open" or "close"; the door tells this queue at its end unless `waits` is false or it
// has no such animation.
void PlayDoor(EventQueue& queue, const EventRecord& event, DoorObject* door, const char* animation, bool waits) {
  if (!door) return CompleteAtOnce(queue, event);
  if (!door->PlayAnimation(animation, 1, 0)) {
    KeepNotice(*door, queue);
    return CompleteAtOnce(queue, event);
  }
  TakeOverNotice(*door, waits ? &queue : nullptr);
  if (!waits) CompleteAtOnce(queue, event);
}

SceneObject* NamedObject(const EventRecord& event) {
  return TheCurrentScene ? TheCurrentScene->FindObject(event.arg1, Instance(event.arg2), 0) : nullptr;
}

}  // namespace

void VerbClose(EventQueue& queue, const EventRecord& event) { PlayDoor(queue, event, DoorOf(event), "close", true); }

void VerbHide(EventQueue& queue, const EventRecord& event) {
  SceneObject* object = ::strcasecmp(event.arg1, "this") == 0 && queue.owner ? queue.owner : NamedObject(event);
  if (object) object->Hide();
  CompleteAtOnce(queue, event);
}

void VerbOpen(EventQueue& queue, const EventRecord& event) {
  DoorObject* door = DoorOf(event);
  if (door) door->stayOpen = IsStayOpen(event) ? 1 : 0;
  PlayDoor(queue, event, door, "open", true);
}

void VerbOpena(EventQueue& queue, const EventRecord& event) {
  DoorObject* door = DoorOf(event);
  if (door && IsStayOpen(event)) door->stayOpen = 1;
  PlayDoor(queue, event, door, "open", false);
}

namespace {

// The object that "play" and "playa" start: with a word, the first of the current scene whose
// name holds it; without, the queue's owner when it is a flip-book.
SceneObject* PlayTarget(EventQueue& queue, const EventRecord& event) {
  if (event.arg1[0]) return TheCurrentScene ? TheCurrentScene->FindObject(event.arg1, 1, 0) : nullptr;
  return queue.owner && queue.owner->typeTag == kTagAnimation2D ? queue.owner.get() : nullptr;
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
  TakeOverNotice(*object, &queue);  // waits for the run's "play"
}

void VerbPlaya(EventQueue& queue, const EventRecord& event) {
  if (SceneObject* object = PlayTarget(queue, event)) {
    object->Play();
    TakeOverNotice(*object, nullptr);
  }
  CompleteAtOnce(queue, event);
}

// There is no "this" form: the word is searched as a name.
void VerbShow(EventQueue& queue, const EventRecord& event) {
  if (SceneObject* object = NamedObject(event)) object->Show();
  CompleteAtOnce(queue, event);
}
