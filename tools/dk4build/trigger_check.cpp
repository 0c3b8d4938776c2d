/*
 * Asks a scene's first hot spots for their events while a temporary scene, whose player is marked
 * as inside a trigger, stands in as the current one. A trigger that answers with a non-empty event
 * string becomes a build error.
 */
#include "dk4build/trigger_check.h"

#include "characters/walking_character.h"
#include "platform/names.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scene/scene_object_list.h"
#include "state/game_state.h"

namespace {

bool IsTrigger(const SceneObject& o) {
  for (const auto& rule : o.eventRules)
    if (ContainsNoCase(rule->condition, "inrect")) return true;
  return false;
}

}  // namespace

void CheckTriggersAfterReset(BuildContext& ctx, const SceneObjectList& list, const std::string& file) {
  // The game's own rule lookup, on an empty game state, for a steered player in the trigger.
  GameState reset;
  Scene scene;
  WalkingCharacter* player = AsWalkingCharacter(scene.objects->CreateObject(kTagPlayer, 1));
  if (!player) return;
  player->inTriggerRect = 1;
  Scene* const current = TheCurrentScene;
  TheCurrentScene = &scene;
  int hotspots = 0;
  for (SceneObject* object : list.objects) {
    // Hot spots count whether or not they are triggers, and other objects don't count, so a
    // trigger listed after three plain hot spots is passed over.
    if (object->typeTag != kTagHotspot || ++hotspots > kSteeringTriggers) continue;
    char events[256];
    object->GetEvents(events, 0);
    if (IsTrigger(*object) && events[0])
      ctx.Error(file + " (" + object->name + "): the trigger sets off \"" + events +
                "\" on a reset game state, as a return to the title leaves it while the player still steers; "
                "its rule needs a tag the mini-game keeps");
  }
  // The temporary scene dies on return, so the global must stop pointing at it; the early return
  // above comes before the swap and has nothing to restore.
  TheCurrentScene = current;
}
