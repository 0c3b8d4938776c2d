// Game state and saved games.
#include <cstdlib>
#include <strings.h>

#include "characters/walking_character.h"
#include "menus/pause_menu.h"
#include "platform/names.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "menus/pause_menu.h"
#include "script/verbs.h"
#include "state/game_state.h"
#include "ui/interface.h"

void VerbLastgame(EventQueue& queue, const EventRecord& event) {
  // Its fade and load run on the queue it clears, and only the main queue outlasts every scene.
  if (GiveToMainQueue(queue, event)) return;
  if (!TheGameState || !TheGameState->LoadGame("last")) {
    if (TheGameState && TheInterface) TheInterface->ShowLoadFailure("last");
    CompleteAtOnce(queue, event);
    return;
  }
  // Clearing the queue ends this event too; `event` is gone afterwards.
  queue.ClearEvents();
  queue.AddEvent("fade", "out");
  queue.AddEvent("load");
  if (TheInterface) {
    // Pending with no time left: input stays blocked until the game is applied.
    TheInterface->message = kMessageLoad;
    TheInterface->messageTimer = 0;
  }
}

void VerbLoad(EventQueue& queue, const EventRecord& event) {
  if (TheGameState) TheGameState->ApplyLoadedGame();
  CompleteAtOnce(queue, event);
}

void VerbNewgame(EventQueue& queue, const EventRecord& event) {
  // With a "last" save on disk the verb only asks; the reset and the start script are queued here
  // only when there is none.
  if (GameState::LastSaveExists()) {
    if (ThePauseMenu) ThePauseMenu->ShowYesNoPrompt("new", 7);
  } else {
    // The reset is queued ahead of the start script, since a reset after it would wipe the records
    // the script had set.
    queue.QueueEvents("reset", nullptr, 0);
    queue.QueueEvents("script chap1start", nullptr, 0);
    queue.owner = nullptr;
    queue.actor = TheCurrentScene ? TheCurrentScene->GetPlayer() : nullptr;
  }
  CompleteAtOnce(queue, event);
}

void VerbRemovestate(EventQueue& queue, const EventRecord& event) {
  if (TheGameState) {
    if (::strcasecmp(event.arg1, "wearing") == 0 && event.arg2[0]) {
      // The clothing state of the model whose name contains the second word followed by "_model".
      if (SceneObject* model = TheCurrentScene ? TheCurrentScene->FindModel(event.arg2, 1) : nullptr) {
        char name[64];
        WearingStateName(name, model->name);
        TheGameState->RemoveState(name);
      }
    } else {
      TheGameState->RemoveState(event.arg1);
    }
  }
  CompleteAtOnce(queue, event);
}

void VerbRemovetag(EventQueue& queue, const EventRecord& event) {
  if (TheGameState) TheGameState->RemoveTag(event.arg1);
  CompleteAtOnce(queue, event);
}

void VerbReset(EventQueue& queue, const EventRecord& event) {
  if (TheGameState) TheGameState->Reset();
  CompleteAtOnce(queue, event);
}

void VerbSavelast(EventQueue& queue, const EventRecord& event) {
  // The result is dropped: the event completes whether or not the file was written.
  if (TheGameState) TheGameState->SaveGame("last", "");
  CompleteAtOnce(queue, event);
}

void VerbSavepos(EventQueue& queue, const EventRecord& event) {
  if (TheGameState && TheCurrentScene && queue.actor) {
    // Both buffers have the size of the name fields in PositionRecord, so SetPosition has nothing
    // further to cut.
    char sceneName[64], objectName[64];
    FileNamePart(sceneName, TheCurrentScene->name);
    FileNamePart(objectName, queue.actor->name);
    TheGameState->SetPosition(sceneName, objectName, queue.actor->position, queue.actor->rotation);
  }
  CompleteAtOnce(queue, event);
}

void VerbTag(EventQueue& queue, const EventRecord& event) {
  // An empty value gives 0; -1 gives 65535, which reads as absent.
  if (TheGameState) TheGameState->SetTag(event.arg1, static_cast<std::uint16_t>(std::atoi(event.arg2)));
  CompleteAtOnce(queue, event);
}
