// The actor character.
#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "characters/walking_character.h"
#include "models/animated_model.h"
#include "models/model_resource.h"
#include "platform/copy_text.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/verbs.h"
#include "state/game_state.h"

namespace {

// The queue's actor as a model; any other actor counts as none.
AnimatedModel* Actor(EventQueue& queue) { return AsAnimatedModel(queue.actor); }

// An actor left in a scene not shown (a "scene" switch found none of its name) is not updated: an
// animation or expression of it would never end.
bool Animated(const AnimatedModel& actor) { return actor.active != 0; }

// Plays the animation of "anim" and "anima"; true when its end will be reported. The channel plays
// whole plays, and a count of less than one (negative, a fraction, no number) for ever, as 0.
bool PlayActorAnimation(AnimatedModel& actor, const EventRecord& event) {
  const double loops = event.arg2[0] ? std::atof(event.arg2) : 1;
  const std::uint32_t hold = ::strcasecmp(event.arg3, "stop") == 0 ? 1 : 0;
  return actor.PlayAnimation(event.arg1, loops, hold) && loops >= 1;
}

// The queue's actor as a walking character, or none.
WalkingCharacter* Walker(EventQueue& queue) { return AsWalkingCharacter(queue.actor); }

// A walk to the object named by a lone word that starts with a letter, else to the cell of the
// first two words.
int StartWalk(WalkingCharacter& walker, const EventRecord& event) {
  if (!event.arg2[0] && std::isalpha(static_cast<unsigned char>(event.arg1[0]))) return walker.WalkToObject(event.arg1);
  return walker.WalkTo(static_cast<std::int16_t>(std::atoi(event.arg1)), static_cast<std::int16_t>(std::atoi(event.arg2)),
                       1, nullptr);
}

// A word that reads as 0 without being "0" names what to turn toward.
int StartTurn(WalkingCharacter& walker, const EventRecord& event) {
  const double degrees = std::atof(event.arg1);
  if (degrees == 0 && std::strcmp(event.arg1, "0") != 0) return walker.TurnToward(event.arg1);
  return walker.TurnTo(static_cast<float>(degrees));
}

// The walk or turn reports `notice` to this queue when it started; otherwise the event is done.
void WaitFor(EventQueue& queue, WalkingCharacter& walker, int started, const char* notice) {
  if (started) return TakeOverNotice(walker, &queue);
  KeepNotice(walker, queue);
  queue.EventDone(notice);
}

// A walk or turn that started without a queue waiting for it.
void Unwaited(EventQueue& queue, WalkingCharacter& walker, int started) {
  if (started) return TakeOverNotice(walker, nullptr);
  KeepNotice(walker, queue);
}

}  // namespace

void VerbAnim(EventQueue& queue, const EventRecord& event) {
  AnimatedModel* actor = Actor(queue);
  if (!actor || !Animated(*actor)) return CompleteAtOnce(queue, event);
  if (PlayActorAnimation(*actor, event)) return TakeOverNotice(*actor, &queue);
  KeepNotice(*actor, queue);
  CompleteAtOnce(queue, event);
}

void VerbAnima(EventQueue& queue, const EventRecord& event) {
  if (AnimatedModel* actor = Actor(queue)) {
    PlayActorAnimation(*actor, event);
    TakeOverNotice(*actor, nullptr);
  }
  CompleteAtOnce(queue, event);
}

void VerbAnimate(EventQueue& queue, const EventRecord& event) {
  if (AnimatedModel* actor = Actor(queue)) actor->AdvancePose(static_cast<float>(std::atof(event.arg1)));
  CompleteAtOnce(queue, event);
}

void VerbAttach(EventQueue& queue, const EventRecord& event) {
  if (AnimatedModel* actor = Actor(queue)) actor->Attach(event.arg1, kAttachHeldItem);
  CompleteAtOnce(queue, event);
}

void VerbDetach(EventQueue& queue, const EventRecord& event) {
  if (AnimatedModel* actor = Actor(queue)) actor->Detach(event.arg1);
  CompleteAtOnce(queue, event);
}

void VerbHideshadow(EventQueue& queue, const EventRecord& event) {
  if (AnimatedModel* actor = Actor(queue)) actor->showShadow = 0;
  CompleteAtOnce(queue, event);
}

void VerbLoop(EventQueue& queue, const EventRecord& event) {
  if (WalkingCharacter* walker = Walker(queue)) walker->StartIdleScript();
  CompleteAtOnce(queue, event);
}

void VerbMorph(EventQueue& queue, const EventRecord& event) {
  AnimatedModel* actor = Actor(queue);
  if (actor && Animated(*actor) && actor->SetExpression(event.arg1) == 1) return TakeOverNotice(*actor, &queue);
  if (actor) KeepNotice(*actor, queue);
  CompleteAtOnce(queue, event);
}

void VerbRotate(EventQueue& queue, const EventRecord& event) {
  WalkingCharacter* walker = Walker(queue);
  if (!walker) return CompleteAtOnce(queue, event);
  WaitFor(queue, *walker, StartTurn(*walker, event), event.verb);
}

void VerbRotatea(EventQueue& queue, const EventRecord& event) {
  if (WalkingCharacter* walker = Walker(queue)) Unwaited(queue, *walker, StartTurn(*walker, event));
  CompleteAtOnce(queue, event);
}

// The event becomes a "walk", so the walk's own notice completes it and a second click on the
// target is taken for a walk in progress.
void VerbRun(EventQueue& queue, const EventRecord& event) {
  WalkingCharacter* walker = Walker(queue);
  if (queue.current) CopyText(queue.current->verb, "walk");
  if (!walker) return queue.EventDone("walk");
  const int started = StartWalk(*walker, event);
  WaitFor(queue, *walker, started, "walk");
  if (started) walker->SwitchToRun();
}

void VerbSetchar(EventQueue& queue, const EventRecord& event) {
  if (TheCurrentScene) {
    const auto instance = static_cast<std::uint16_t>(event.arg2[0] ? std::atoi(event.arg2) : 1);
    queue.actor = TheCurrentScene->FindModel(event.arg1, instance);
    if (WalkingCharacter* walker = Walker(queue); walker && walker->typeTag == kTagNpc) walker->PauseIdleScript();
  }
  CompleteAtOnce(queue, event);
}

void VerbShowshadow(EventQueue& queue, const EventRecord& event) {
  if (AnimatedModel* actor = Actor(queue)) actor->showShadow = 1;
  CompleteAtOnce(queue, event);
}

void VerbWalk(EventQueue& queue, const EventRecord& event) {
  WalkingCharacter* walker = Walker(queue);
  if (!walker) return CompleteAtOnce(queue, event);
  WaitFor(queue, *walker, StartWalk(*walker, event), event.verb);
}

void VerbWalka(EventQueue& queue, const EventRecord& event) {
  if (WalkingCharacter* walker = Walker(queue)) Unwaited(queue, *walker, StartWalk(*walker, event));
  CompleteAtOnce(queue, event);
}

// The outfit the part replaces comes off; the part is remembered for the next entries.
void VerbWear(EventQueue& queue, const EventRecord& event) {
  if (AnimatedModel* actor = Actor(queue)) {
    char state[64];
    WearingStateName(state, actor->name);
    if (TheGameState) TheGameState->SetState(state, event.arg1);
    for (const char* outfit : {"clothes", "dkarms", "gorpants", "dkhero"})
      if (actor->HasAttachment(outfit)) actor->Detach(outfit);
    actor->Attach(event.arg1, kAttachClothing);
  }
  CompleteAtOnce(queue, event);
}
