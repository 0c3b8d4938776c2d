// The player character ('PCXX'): a walking character that is the default player unless its record
// says otherwise. The player controls the current scene's first default one.
#pragma once

#include "characters/walking_character.h"

class PlayerCharacter : public WalkingCharacter {
 public:
  PlayerCharacter();
  int IsAbstract() override { return 0; }
};

SceneObject* CreatePlayerCharacter();
