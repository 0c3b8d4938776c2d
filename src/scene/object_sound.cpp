#include "scene/object_sound.h"

// No sound system exists yet: the game runs silent.
bool AmbientSoundAvailable() { return false; }
bool AmbientSoundPlaying(const char*) { return false; }
void AmbientSoundPlay(const char*, unsigned) {}
void AmbientSoundStop(const char*) {}
