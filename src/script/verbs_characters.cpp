// The actor character.
#include <strings.h>

#include <cstdlib>

#include "models/animated_model.h"
#include "models/model_resource.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/verbs.h"

namespace {

// The queue's actor as a model; any other actor counts as none.
AnimatedModel* Actor(EventQueue& queue) { return AsAnimatedModel(queue.actor); }

// Plays the animation of "anim" and "anima"; true when its end will be reported.
bool PlayActorAnimation(AnimatedModel& actor, const EventRecord& event) {
  const double loops = event.arg2[0] ? std::atof(event.arg2) : 1;
  const std::uint32_t hold = ::strcasecmp(event.arg3, "stop") == 0 ? 1 : 0;
  return actor.PlayAnimation(event.arg1, loops, hold) && loops != 0;
}

}  // namespace

void VerbAnim(EventQueue& queue, const EventRecord& event) {
  AnimatedModel* actor = Actor(queue);
  if (!actor) return CompleteAtOnce(queue, event);
  if (PlayActorAnimation(*actor, event)) {
    actor->notifyQueue = &queue;
    return;
  }
  actor->notifyQueue = nullptr;
  CompleteAtOnce(queue, event);
}

void VerbAnima(EventQueue& queue, const EventRecord& event) {
  if (AnimatedModel* actor = Actor(queue)) {
    PlayActorAnimation(*actor, event);
    actor->notifyQueue = nullptr;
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
  CompleteAtOnce(queue, event);  // no performer yet
}

void VerbMorph(EventQueue& queue, const EventRecord& event) {
  AnimatedModel* actor = Actor(queue);
  if (actor && actor->SetExpression(event.arg1) == 1) {
    actor->notifyQueue = &queue;
    return;
  }
  if (actor) actor->notifyQueue = nullptr;
  CompleteAtOnce(queue, event);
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
  if (TheCurrentScene) {
    const auto instance = static_cast<std::uint16_t>(event.arg2[0] ? std::atoi(event.arg2) : 1);
    queue.actor = TheCurrentScene->FindModel(event.arg1, instance);
    // Characters: a non-player character ('NPCX') actor pauses its idle script here (WalkingCharacter::PauseIdleScript).
  }
  CompleteAtOnce(queue, event);
}

void VerbShowshadow(EventQueue& queue, const EventRecord& event) {
  if (AnimatedModel* actor = Actor(queue)) actor->showShadow = 1;
  CompleteAtOnce(queue, event);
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
