/*
 * Runs the flight game's commands on the "zebuloth" model, which must be in the current scene for
 * any of them to act. Starting and loading share one take-off and differ in the flight time they
 * begin with. A crash queues a reset between two fades; the reset takes seconds off the flight
 * time, stores the result in the "chopperstatus" tag and hides the jellyfish. Spawning then reuses
 * those hidden models one at a time, and leaving clears the saved state before it queues the
 * change of location.
 */
#include "minigames/chopper_game.h"

#include <strings.h>

#include <cmath>
#include <cstdio>

#include "characters/walking_character.h"
#include "objects2d/particle_system.h"
#include "platform/random.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/event_queue.h"
#include "state/game_state.h"
#include "ui/interface.h"

namespace {

constexpr int kJellyfish = 5;
constexpr float kSecondsTakenOff = 10;

void Queue(const char* events) {
  if (TheEventQueue) TheEventQueue->QueueEvents(events, nullptr, 0);
}

// The whole seconds as a tag holds them; a damaged time beyond its range is kept to it.
std::uint16_t WholeSeconds(float seconds) {
  const float whole = std::trunc(seconds);
  // The range is checked before the cast because converting a float that does not fit is
  // undefined. 70000 gives 65535; a negative time or a NaN fails the first test and gives 0.
  return static_cast<std::uint16_t>(whole > 0 ? (whole < 65535 ? whole : 65535) : 0);
}

WalkingCharacter* Jellyfish(int i) {
  return AsWalkingCharacter(TheCurrentScene->FindModel("jellyfish", static_cast<std::uint16_t>(i)));
}

// The smoke behind the flyer, not emitting; with `setUp` it also stops bouncing on the floor.
void PlaceSmoke(const WalkingCharacter& flyer, bool setUp) {
  SceneObject* object = TheCurrentScene->FindObject("smoke", 1, 0);
  if (!object) return;
  // The height is set before the type test, so an object that is no particle system still moves
  // with the flyer.
  object->position[1] = flyer.position[1] + 5;
  auto* smoke = object->typeTag == kTagParticles ? dynamic_cast<ParticleSystem*>(object) : nullptr;
  if (!smoke) return;
  if (setUp) smoke->floorBounce = 0;
  smoke->emissionStopped = 1;
}

void PlaceBar(float flightTime) {
  // The bar starts at x 740 at time 1 and moves 10 to the left per second: at time 11 it is at
  // 640.
  if (SceneObject* bar = TheCurrentScene->FindObject("bar", 1, 0)) bar->position[0] = 740 - (flightTime - 1) * 10;
}

void TakeOff(WalkingCharacter& flyer, float flightTime) {
  flyer.flying = 1;
  flyer.flightTime = flightTime;
  flyer.PutCursorOnCharacter();
  PlaceSmoke(flyer, true);
  PlaceBar(flightTime);
}

void Reset(WalkingCharacter& flyer) {
  flyer.flightState = 0;
  flyer.position[1] = 0;
  // Never below the starting time of 1: 34.6 becomes 24.6 and is stored as 24, while 6 becomes 1.
  // The tag is written afterwards so that it holds the reduced time.
  flyer.flightTime = std::fmax(flyer.flightTime - kSecondsTakenOff, 1.0f);
  if (TheGameState) TheGameState->SetTag("chopperstatus", WholeSeconds(flyer.flightTime));
  flyer.PutCursorOnCharacter();
  flyer.PlayAnimation("fly", 0, 0);
  PlaceSmoke(flyer, false);
  for (int i = 1; i <= kJellyfish; ++i)
    if (WalkingCharacter* fish = Jellyfish(i)) fish->visible = 0;
}

void Spawn() {
  for (int i = 1; i <= kJellyfish; ++i) {
    WalkingCharacter* fish = Jellyfish(i);
    // Being visible marks a jellyfish as in use. The first hidden one is sent out and the loop
    // ends, so a call adds at most one, and none while all five are showing.
    if (!fish || fish->visible) continue;
    fish->visible = 1;
    fish->classFlag = 0;  // not drawn before its next update has posed it there
    fish->position[0] = -325;
    fish->position[2] = -200;
    fish->position[1] = static_cast<float>(Random() % 350 - 250);
    std::snprintf(fish->textureOverride, sizeof fish->textureOverride, "jellyskin%d", Random() % 3 + 1);
    fish->moveRate = static_cast<float>(Random() % 150 + 50);
    return;
  }
}

void Leave(const WalkingCharacter& flyer) {
  if (TheGameState) {
    char outfit[64];
    WearingStateName(outfit, flyer.name);
    TheGameState->RemoveState(outfit);
    TheGameState->RemoveTag("chopperstatus");
  }
  Queue(Random() & 1 ? "talk d" : "talk e");
  for (const char* event : {"fade out", "location chapter2B 1", "fade in"}) Queue(event);
}

}  // namespace

void ChopperGame(const char* command, std::uint32_t n) {
  if (!command || !TheCurrentScene) return;
  WalkingCharacter* flyer = AsWalkingCharacter(TheCurrentScene->FindModel("zebuloth", 1));
  if (!flyer) return;
  auto is = [command](const char* name) { return ::strcasecmp(command, name) == 0; };
  if (is("start")) {
    if (TheInterface) TheInterface->CloseInventory();
    if (TheGameState) TheGameState->SetTag("chopperstatus", 1);
    TakeOff(*flyer, 1.0f);
  } else if (is("load")) {
    TakeOff(*flyer, static_cast<float>(n));
    Queue("chopper spawn");
  } else if (is("die")) {
    for (const char* event : {"fade out", "chopper reset", "fade in"}) Queue(event);
  } else if (is("reset")) {
    Reset(*flyer);
  } else if (is("spawn")) {
    Spawn();
  } else if (is("leave")) {
    Leave(*flyer);
  }
}
