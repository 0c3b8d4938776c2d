/*
 * Hands the event queues that the game's globals lead to, one by one, to a callback that gets them
 * by const reference and so reads them only. A queue's owner that is null is passed over.
 */
#include "play/game_queues.h"

#include "characters/walking_character.h"
#include "dialogue/dialogue.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/event_queue.h"
#include "ui/interface.h"

namespace {

void SceneQueues(const Scene& scene, const std::function<void(const EventQueue&)>& visit) {
  if (const Dialogue* d = scene.dialogue) visit(d->startQueue), visit(d->endQueue);
  if (!scene.objects) return;
  for (SceneObject* o : scene.objects->objects)
    if (o->IsCharacter())
      if (const auto* c = static_cast<WalkingCharacter*>(o); c->idleQueue) visit(*c->idleQueue);
}

}  // namespace

void ForEachQueue(bool loadedScenesToo, const std::function<void(const EventQueue&)>& visit) {
  if (TheEventQueue) visit(*TheEventQueue);
  if (TheInterface)
    for (const Dialogue* d : TheInterface->hostedDialogues) visit(d->startQueue), visit(d->endQueue);
  if (TheCurrentScene) SceneQueues(*TheCurrentScene, visit);
  // The current scene was visited above, so it is left out here; a visitor that counts events
  // would otherwise count its events twice.
  if (loadedScenesToo)
    for (const Scene* scene : TheLoadedScenes)
      if (scene != TheCurrentScene) SceneQueues(*scene, visit);
}
