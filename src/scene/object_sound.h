// The ambient-sound calls of scene objects; each does nothing while the game runs silent.
#pragma once

bool AmbientSoundAvailable();
bool AmbientSoundPlaying(const char* file);
void AmbientSoundPlay(const char* file, unsigned loop);
void AmbientSoundStop(const char* file);
