/*
 * Builds a walking character already tagged and flagged as default player.
 */
#include "characters/player_character.h"

PlayerCharacter::PlayerCharacter() {
  typeTag = kTagPlayer;
  isDefaultPlayer = 1;
}

SceneObject* CreatePlayerCharacter() { return new PlayerCharacter; }
