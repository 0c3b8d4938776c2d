// What the mouse and the keys do on the game screen.
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "characters/walking_character.h"
#include "dialogue/dialogue.h"
#include "menus/pause_menu.h"
#include "platform/names.h"
#include "platform/random.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "ui/interface.h"
#include "ui/inventory.h"

namespace {

constexpr std::uint32_t kKeyRepeated = 1u << 30;

bool InTitleLocation() { return ContainsNoCase(TheLocationName, "menus") != 0; }

void RefreshCurrentScene() {
  if (TheCurrentScene) TheCurrentScene->RefreshAll();
}

// The keys of the pause list and the save and load pages.
bool IsMenuKey(std::uint32_t key) { return key == kKeyEscape || key == 'S' || key == 'L' || key == 'P'; }

// A character off the walk area who walks (in through the way the scene was entered) is on his
// way onto it; one who stands there never gets back by himself.
bool WalkingOntoWalkArea() {
  for (WalkingCharacter* character : {CurrentPlayer(), CurrentFollower()})
    if (character && character->state != kWalkIdle && !character->IsOnWalkableCell()) return true;
  return false;
}

}  // namespace

void Interface::OnLeftButtonDown(std::uint32_t keyFlags, std::int16_t x, std::int16_t y) {
  if (keyFlags & kMouseRightButton) return;
  if (messageTimer > 0) {
    // The click only dismisses the message.
    messageTimer = 0;
    message = kMessageNone;
    return;
  }
  objectUnderCursor = TheCurrentScene && CanInteract() ? TheCurrentScene->PickObject(x, y, 0, 0) : nullptr;
  const std::int32_t skip = (keyFlags & kMouseControl) ? 1 : 0;
  if (DialogueClick(x, y, skip) && !IsMinigameActive()) return;
  if (!CanInteract() || IsCharacterOffWalkArea()) return;
  if (TheInventory) {
    // A press that picked an item up, or that the take animation swallowed, goes no further.
    if (TheInventory->OnBarPress(x, y, skip)) {
      objectUnderCursor = nullptr;
      return;
    }
    if (TheInventory->open) TheInventory->Toggle();
  }
  if (!objectUnderCursor) {
    WalkToFloor(x, y);
    return;
  }
  ClickObject(objectUnderCursor, keyFlags);
}

// A click on a free floor cell walks the player there; a second click on the same cell while he
// walks makes it a run.
void Interface::WalkToFloor(std::int16_t x, std::int16_t y) {
  WalkingCharacter* player = CurrentPlayer();
  if (!player || !CanInteract() || IsMinigameActive()) return;
  std::uint16_t cellX = kOffGrid, cellY = kOffGrid;
  if (!TheCurrentScene->camera.ScreenToCell(x, y, &cellX, &cellY, 1)) return;
  if (player->WalkTo(static_cast<std::int16_t>(cellX), static_cast<std::int16_t>(cellY), 0, nullptr) && TheEventQueue)
    TheEventQueue->ClearEvents();
}

void Interface::ClickObject(SceneObject* object, std::uint32_t keyFlags) {
  if (object == lastClicked && TheEventQueue && TheEventQueue->busy) {
    // A second click on the target of the walk in progress makes it a run.
    TheEventQueue->RunIfWalking();
  } else {
    char events[256];
    object->GetEvents(events, 0);
    if (!events[0]) {
      object->Play();
    } else {
      if (object->typeTag == kTagHotspot) object->Play();
      StopPlayerAndFollower();
      if (TheEventQueue) {
        TheEventQueue->ClearEvents();
        TheEventQueue->QueueEvents(events, object, (keyFlags & kMouseControl) ? 1 : 0);
      }
    }
  }
  lastClicked = object;
}

void Interface::OnLeftButtonUp(std::int16_t x, std::int16_t y) {
  if (!TheInventory) return;
  // The dragged item released outside the bar: the objects under the point are asked in picking
  // order; the first with a use rule for it takes it.
  SceneObject* held = TheInventory->DropHeldItem(x, y);
  itemInUse = held;
  if (held) {
    for (std::int16_t k = 0;; ++k) {
      SceneObject* o = TheCurrentScene ? TheCurrentScene->PickObject(x, y, k, 1) : nullptr;
      if (!o) {
        // Nothing at all under the point puts the item back silently.
        if (k > 0) PlayRefusal("use", held);
        break;
      }
      char events[256];
      if (!o->GetEvents(events, 1)) continue;
      TheInventory->ConsumeHeldItem();
      if (TheInventory->open) TheInventory->Toggle();
      if (TheEventQueue) {
        TheEventQueue->ClearEvents();
        TheEventQueue->QueueEvents(events, o, 0);
        TheEventQueue->inputLocked = 1;
      }
      break;
    }
    TheInventory->ReturnHeldItem();
  }
  itemInUse = nullptr;
}

void Interface::OnRightButtonDown(std::uint32_t keyFlags) {
  if (keyFlags & kMouseLeftButton) return;
  if (messageTimer > 0) {
    messageTimer = 0;
    message = kMessageNone;
    return;
  }
  if (!CanInteract() || IsCharacterOffWalkArea()) return;
  lastClicked = nullptr;
  if (TheInventory && !IsMinigameActive()) TheInventory->Toggle();
}

void Interface::OnRightButtonUp() {}

namespace {

// The current scene's dialogue while a conversation of it runs; hosted ones are not steered.
Dialogue* ActiveSceneDialogue() {
  Dialogue* d = TheCurrentScene ? TheCurrentScene->dialogue : nullptr;
  return d && d->active ? d : nullptr;
}

}  // namespace

void Interface::OnMiddleButtonDown() {
  if (Dialogue* d = ActiveSceneDialogue()) {
    d->ChooseHighlighted();
    return;
  }
  OnKeyDown(kKeyEscape, 0);
}

// The wheel moves the highlight of the scene conversation's choice box.
void Interface::OnWheelUp() {
  if (Dialogue* d = ActiveSceneDialogue()) d->HighlightPrevious();
}
void Interface::OnWheelDown() {
  if (Dialogue* d = ActiveSceneDialogue()) d->HighlightNext();
}

void Interface::OnKeyDown(std::uint32_t key, std::uint32_t keyData) {
  if (keyData & kKeyRepeated) return;
  // Any fresh key press may end a running wait or a skippable movie.
  if (TheEventQueue) TheEventQueue->SkipEvent(key, keyData);
  if (!CanInteract()) return;
  // The keys wait for a character off the walk area to arrive on it; the menus open while he
  // stands off it for good, so that the player can still load a game or quit.
  if (IsCharacterOffWalkArea() && (!IsMenuKey(key) || WalkingOntoWalkArea())) return;

  if (key == kKeyEscape) {
    CloseInventory();
    if (ThePauseMenu) {
      if (TheCurrentChapter <= 0) {
        ThePauseMenu->ShowYesNoPrompt("quit", 0);
      } else {
        ThePauseMenu->Open();
      }
    }
    return;
  }
  if (key == kKeyF2) {
    if (TheCurrentScene && !InTitleLocation()) QuickSave();
    return;
  }
  if (key == kKeyF3) {
    if (TheCurrentScene) QuickLoad();
    return;
  }
  if (key == kKeyF12) {
    if (TheCurrentScene && ThePauseMenu) ThePauseMenu->ShowTextEntryPrompt("code", 3);
    return;
  }

  if (messageTimer != 0) return;
  switch (key) {
    case 'I':
      lastClicked = nullptr;
      if (TheInventory && !IsMinigameActive()) TheInventory->Toggle();
      break;
    case 'S':
      if (InTitleLocation()) break;
      CloseInventory();
      if (ThePauseMenu) ThePauseMenu->OpenSavePage();
      break;
    case 'L':
      CloseInventory();
      if (ThePauseMenu) ThePauseMenu->OpenLoadPage();
      break;
    case 'P':
      if (TheCurrentChapter <= 0) break;
      CloseInventory();
      if (ThePauseMenu) ThePauseMenu->Open();
      break;
    case 'H':
    case kKeyF1:
      if (TheCurrentChapter <= 0 || IsMinigameActive()) break;
      // Objects whose visibility condition uses "help" appear while the key is held.
      hintKeyHeld = 1;
      RefreshCurrentScene();
      break;
    default:
      break;
  }
}

void Interface::OnKeyUp(std::uint32_t key) {
  if (!hintKeyHeld || (key != 'H' && key != kKeyF1)) return;
  hintKeyHeld = 0;
  RefreshCurrentScene();
}

void Interface::CloseInventory() {
  if (!TheInventory || !TheInventory->open) return;
  if (TheInventory->activeSlot) TheInventory->ReturnHeldItem();
  TheInventory->Toggle();
}

namespace {

// A dragged or arriving item goes back before the game is saved or loaded.
void PutBackActiveItem() {
  if (TheInventory && TheInventory->activeSlot) TheInventory->ReturnHeldItem();
}

}  // namespace

void Interface::QuickSave() {
  PutBackActiveItem();
  if (TheGameState && TheGameState->SaveGame("quick", "")) {
    message = kMessageQuickSave;
    messageTimer = kMessageSeconds;
  }
}

void Interface::QuickLoad() {
  PutBackActiveItem();
  if (!TheGameState || !TheEventQueue) return;
  if (!TheGameState->LoadGame("quick")) {
    ShowLoadFailure("quick");
    return;
  }
  TheEventQueue->ClearEvents();
  TheEventQueue->AddEvent("fade", "out");
  TheEventQueue->AddEvent("load");
  // Pending with no time left: input stays blocked until the game is applied.
  message = kMessageQuickLoad;
  messageTimer = 0;
}

void Interface::ShowLoadFailure(const char* slot) {
  if (!GameState::SaveExists(slot)) return;
  message = kMessageLoadFailed;
  messageTimer = kMessageSeconds;
}

void Interface::PlayRefusal(const char* verb, SceneObject* item) {
  char events[256] = "";
  if (item) item->GetWrongEvents(verb, events);
  if (!events[0]) {
    // A generic line of the speaking character: conversation letters a to g for "use", h to n
    // for anything else, from the hosted dialogue "gamegen<character>".
    const bool use = strcasecmp(verb, "use") == 0;
    const char letter = static_cast<char>((use ? 'a' : 'h') + Random() % 7);
    const char* who = "dk";
    if (SceneObject* player = TheCurrentScene ? TheCurrentScene->GetPlayer() : nullptr) {
      if (ContainsNoCase(player->name, "gorvin"))
        who = "gorvin";
      else if (ContainsNoCase(player->name, "orlisa"))
        who = "orlisa";
      else if (ContainsNoCase(player->name, "zebuloth"))
        who = "zebuloth";
    } else if (TheCurrentChapter == 2) {
      who = "zebuloth";
    } else if (TheCurrentChapter == 4) {
      who = "orlisa";
    }
    std::snprintf(events, sizeof events, "talk %c gamegen%s", letter, who);
  }
  if (TheInventory) {
    TheInventory->ReturnHeldItem();
    if (TheInventory->open) TheInventory->Toggle();
  }
  if (!TheEventQueue) return;
  TheEventQueue->ClearEvents();
  TheEventQueue->QueueEvents(events, nullptr, 0);
  TheEventQueue->inputLocked = 1;
}

int Interface::IsMinigameActive() {
  if (WalkingCharacter* player = CurrentPlayer(); player && (player->mouseSteering || player->flying)) return 1;
  return TheGameState && TheGameState->GetTag("guitarstatus") != kAbsentTag ? 1 : 0;
}

int Interface::IsCharacterOffWalkArea() {
  WalkingCharacter* player = CurrentPlayer();
  WalkingCharacter* follower = CurrentFollower();
  return (player && !player->IsOnWalkableCell()) || (follower && !follower->IsOnWalkableCell()) ? 1 : 0;
}
