/*
 * Saves and loads the part of a character that lies beyond the walking character's data: a tag,
 * the follow flag, a 16-bit count and that many pairs of condition and script. Save and Load must
 * keep the same order and field sizes, since nothing in the chunk describes its layout.
 */
#include "characters/npc_character.h"

#include "scene/record_io.h"

NpcCharacter::NpcCharacter() { typeTag = kTagNpc; }

SceneObject* CreateNpcCharacter() { return new NpcCharacter; }

// The chunk has no field count: the flag, then as many pairs as its own count says.
void NpcCharacter::Save(std::FILE* file) {
  WalkingCharacter::Save(file);
  WriteU32(file, kChunkIdle);
  WriteU32(file, followsPlayer);
  WriteU16(file, static_cast<std::uint16_t>(idleScripts.size()));
  for (const IdleScript& idle : idleScripts) {
    WriteText(file, idle.condition, sizeof idle.condition);
    WriteText(file, idle.script, sizeof idle.script);
  }
}

void NpcCharacter::Load(std::FILE* file) {
  WalkingCharacter::Load(file);
  const long start = std::ftell(file);
  std::uint32_t tag = 0;
  if (!ReadU32(file, &tag) || tag != kChunkIdle) {
    // Another tag, or the end of the file, means no such chunk: the position goes back so the next
    // reader sees those bytes.
    std::fseek(file, start, SEEK_SET);
    return;
  }
  std::uint32_t follows = 0;
  std::uint16_t count = 0;
  if (!ReadU32(file, &follows)) return;
  followsPlayer = follows;
  if (!ReadU16(file, &count)) return;
  for (std::uint16_t i = 0; i < count; ++i) {
    IdleScript idle;
    if (!ReadText(file, idle.condition, sizeof idle.condition) || !ReadText(file, idle.script, sizeof idle.script))
      return;
    // Added pair by pair, so a file that breaks off keeps the complete pairs before the break.
    AddIdleScript(idle.condition, idle.script);
  }
}
