/*
 * Drives the chase by switching two characters of the current scene between active and halted and
 * by keeping the count of collected items in tags. Commands look both characters up afresh, so no
 * pointer outlives a scene. A capture or the tenth pickup doesn't act directly but queues further
 * chaser commands, which come back through ChaserGame in their turn. "chasestatus" must be set by
 * "start" before "reset" or "door" use it.
 */
#include "minigames/chaser_game.h"

#include <strings.h>

#include <cstdio>

#include "characters/walking_character.h"
#include "models/door_object.h"
#include "models/item_object.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "ui/interface.h"

namespace {

constexpr int kItems = 10;

struct Chase {
  WalkingCharacter* robot;
  WalkingCharacter* player;
};

void Queue(const char* events) {
  if (TheEventQueue) TheEventQueue->QueueEvents(events, nullptr, 0);
}

// Without a game state a tag reads the same as one that was not set.
std::uint16_t Tag(const char* name) { return TheGameState ? TheGameState->GetTag(name) : kAbsentTag; }

void SetTag(const char* name, std::uint16_t value) {
  if (TheGameState) TheGameState->SetTag(name, value);
}

ItemObject* Item(int i) {
  SceneObject* object = TheCurrentScene->FindObject("patty", static_cast<std::int16_t>(i), 0);
  return object && object->typeTag == kTagItem ? dynamic_cast<ItemObject*>(object) : nullptr;
}

DoorObject* Door(int i) {
  SceneObject* object = TheCurrentScene->FindObject("", static_cast<std::int16_t>(i), kTagDoor);
  return object ? dynamic_cast<DoorObject*>(object) : nullptr;
}

void SpinItems(bool on, bool show) {
  for (int i = 1; i <= kItems; ++i) {
    ItemObject* item = Item(i);
    if (!item) continue;
    item->SetSpinning(on ? 1 : 0);
    if (show) item->Show();
  }
}

// The timer starts from zero in both directions, so time from an earlier chase doesn't carry over
// into the next one.
void Chasing(WalkingCharacter& robot, bool on) {
  robot.chasesPlayer = on ? 1 : 0;
  robot.chaseTimer = 0;
  if (!on) robot.Stop();
}

void Steering(WalkingCharacter& player, bool on) {
  player.mouseSteering = on ? 1 : 0;
  if (on)
    player.PutCursorOnCharacter();
  else
    player.Stop();
}

// Puts robot and player at the entry points numbered by "chasestatus" and undoes the collecting.
// It leaves chasing and steering as they are; the "chaser resume" queued after it switches them
// on.
void Reset(const Chase& chase) {
  const auto entry = static_cast<std::int16_t>(Tag("chasestatus"));
  chase.robot->PlaceAtEntry(entry);
  chase.player->PlaceAtEntry(entry);
  SetTag("chasecount", 0);
  SpinItems(true, true);
  // The marks go together with the count. A mark left behind would disagree with a count of 0.
  for (int i = 1; i <= kItems; ++i) {
    char mark[16];
    std::snprintf(mark, sizeof mark, "patty%d", i);
    if (TheGameState) TheGameState->RemoveTag(mark);
  }
  for (int i = 1; i <= 2; ++i)
    if (DoorObject* door = Door(i); door && door->IsAnimating()) door->StopAnimation();
}

// Status 1 opens the door with the larger x, any other the one with the smaller x; ties go to the
// first and the second door respectively.
void OpenExit() {
  DoorObject* first = Door(1);
  DoorObject* second = Door(2);
  // A lone door is used whatever the status says. With doors at x 100 and 400, status 1 opens the
  // one at 400 and status 2 the one at 100.
  DoorObject* exit = first ? first : second;
  if (first && second) {
    if (Tag("chasestatus") == 1)
      exit = second->position[0] > first->position[0] ? second : first;
    else
      exit = first->position[0] < second->position[0] ? first : second;
  }
  if (!exit) return;
  exit->PlayAnimation("open", 1, 0);
  exit->notifyQueue = nullptr;  // nothing waits for it
}

void Leave(const Chase& chase) {
  Chasing(*chase.robot, false);
  Steering(*chase.player, false);
  if (TheGameState) {
    // ResumeMinigames takes the presence of this tag as a chase in progress, so removing it keeps
    // a later restored game from starting the chase again.
    TheGameState->RemoveTag("chasestatus");
    TheGameState->RemoveTag("chasecount");
    for (int i = 1; i <= kItems; ++i) {
      char mark[16];
      std::snprintf(mark, sizeof mark, "patty%d", i);
      TheGameState->RemoveTag(mark);
    }
  }
  SpinItems(false, false);
}

}  // namespace

void ChaserGame(const char* command, std::uint32_t n) {
  if (!command || !TheCurrentScene) return;
  const Chase chase = {AsWalkingCharacter(TheCurrentScene->FindModel("robotdk", 1)),
                       AsWalkingCharacter(TheCurrentScene->GetPlayer())};
  if (!chase.robot || !chase.player) return;
  auto is = [command](const char* name) { return ::strcasecmp(command, name) == 0; };
  if (is("start")) {
    if (TheInterface) TheInterface->CloseInventory();
    SetTag("chasestatus", static_cast<std::uint16_t>(n));
    SetTag("chasecount", 0);
    Chasing(*chase.robot, true);
    Steering(*chase.player, true);
    SpinItems(true, true);
  } else if (is("capture")) {
    Chasing(*chase.robot, false);
    Steering(*chase.player, false);
    // The reset stands between the two fades, so the jump back to the entry happens while the
    // picture is out. Both characters stay halted until the last event, "chaser resume".
    for (const char* event : {"talk d", "fade out", "chaser reset", "fade in", "talk e", "chaser resume"}) Queue(event);
  } else if (is("reset")) {
    Reset(chase);
  } else if (is("pickup")) {
    const auto count = static_cast<std::uint16_t>(Tag("chasecount") + 1);  // absent (65535) gives 0
    SetTag("chasecount", count);
    // Equality lets just the pickup that makes the count ten queue the door; an eleventh would not
    // queue it again.
    if (count == kItems) Queue("chaser door");
  } else if (is("resume")) {
    Chasing(*chase.robot, true);
    Steering(*chase.player, true);
  } else if (is("door")) {
    OpenExit();
  } else if (is("leave")) {
    Leave(chase);
  } else if (is("load")) {
    // The restored tags already hold status and count, so neither is written here and n is not
    // used.
    Chasing(*chase.robot, true);
    Steering(*chase.player, true);
    SpinItems(true, false);  // their visibility follows their own conditions
    // A game saved after the tenth pickup has no further pickup to open the door, so it is queued
    // again here.
    if (Tag("chasecount") == kItems) Queue("chaser door");
  }
}
