// The other characters ('NPCX'): walking characters with idle scripts and the follow flag, kept in
// an 'IDLE' chunk after 'WALK'.
#pragma once

#include "characters/walking_character.h"

constexpr ChunkTag kChunkIdle = MakeTag("IDLE");

class NpcCharacter : public WalkingCharacter {
 public:
  NpcCharacter();
  int IsAbstract() override { return 0; }
  void Save(std::FILE* file) override;
  void Load(std::FILE* file) override;
};

SceneObject* CreateNpcCharacter();
