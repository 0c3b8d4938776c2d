#include "script/condition_keywords.h"

#include <cstdlib>

#include "characters/walking_character.h"
#include "dialogue/dialogue.h"
#include "models/door_object.h"
#include "platform/names.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "state/game_state.h"
#include "ui/interface.h"
#include "ui/inventory.h"

// An owned item, in any state, whose name contains the word or is contained in it.
int HasItemTest(const char* item) { return TheInventory && TheInventory->HasItem(item) ? 1 : 0; }

// The hint key (H or F1) is being held.
int HintKeyHeldTest() { return TheInterface && TheInterface->hintKeyHeld ? 1 : 0; }

// The current scene's player character has its in-rectangle flag set.
int InRectTest() {
  WalkingCharacter* player = CurrentPlayer();
  return player && player->inTriggerRect ? 1 : 0;
}

// The saved game "last" exists.
int LastGameTest() { return TheGameState && GameState::LastSaveExists() ? 1 : 0; }

// The instance-th 'DOOR' of the current scene whose name contains the word, else its first door,
// is open.
int DoorOpenTest(const char* door, const char* instance) {
  const auto nth = static_cast<std::int16_t>(instance && instance[0] ? std::atoi(instance) : 1);
  DoorObject* found = FindDoor(TheCurrentScene, door, nth);
  return found && found->IsOpen() ? 1 : 0;
}

// The current scene's dialogue has said the line of the code.
int TalkSaidTest(const char* code) {
  return TheCurrentScene && TheCurrentScene->dialogue && TheCurrentScene->dialogue->WasSaid(code) ? 1 : 0;
}

// The model of the item being tried on objects has a name that contains the word.
int ItemInUseTest(const char* item) {
  return TheInterface && TheInterface->itemInUse && ContainsNoCase(TheInterface->itemInUse->name, item) ? 1 : 0;
}

// The current scene's player character carries an attachment whose path contains the word.
int WearingTest(const char* part) {
  WalkingCharacter* player = CurrentPlayer();
  return player && player->HasAttachment(part) ? 1 : 0;
}
