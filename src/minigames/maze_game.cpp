/*
 * Switches mouse steering of the current scene's player on for "start" and "load" and off for
 * "leave". "start" sets the tag by which ResumeMinigames recognises a maze in progress, and
 * "leave" removes it.
 */
#include "minigames/maze_game.h"

#include <strings.h>

#include "characters/walking_character.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "state/game_state.h"
#include "ui/interface.h"

namespace {

void SteerOn(WalkingCharacter& player) {
  player.mouseSteering = 1;
  player.PutCursorOnCharacter();
  player.UpdateFog();
}

}  // namespace

void MazeGame(const char* command, std::uint16_t n) {
  WalkingCharacter* player = TheCurrentScene ? AsWalkingCharacter(TheCurrentScene->GetPlayer()) : nullptr;
  if (!command || !player) return;
  if (::strcasecmp(command, "start") == 0) {
    if (TheInterface) TheInterface->CloseInventory();
    if (TheGameState) TheGameState->SetTag("mazestatus", n);
    SteerOn(*player);
  } else if (::strcasecmp(command, "leave") == 0) {
    player->mouseSteering = 0;
    player->Stop();
    if (TheGameState) TheGameState->RemoveTag("mazestatus");
  } else if (::strcasecmp(command, "load") == 0) {
    // The tag came back with the restored game, so n is not used.
    SteerOn(*player);
  }
}
