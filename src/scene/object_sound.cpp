/*
 * Forwards each call to TheSoundSystem when there is one; without it, queries answer false and
 * play or stop requests are dropped.
 */
#include "scene/object_sound.h"

#include "platform/sound_system.h"

bool AmbientSoundAvailable() { return TheSoundSystem != nullptr; }
bool AmbientSoundPlaying(const char* file) { return TheSoundSystem && TheSoundSystem->IsPlaying(file); }
void AmbientSoundPlay(const char* file, unsigned loop) {
  if (TheSoundSystem) TheSoundSystem->Play(file, loop ? 1 : 0, -1, nullptr);
}
void AmbientSoundStop(const char* file) {
  if (TheSoundSystem) TheSoundSystem->Stop(file);
}
