// Makers of the buffer kinds behind IDirectSound::CreateSoundBuffer.
#pragma once

#include "host/dsound/dsound.h"

// The primary buffer: the mixer's format and master volume. `cooperativeLevel` is the device
// object's level when the buffer was made.
IDirectSoundBuffer* NewPrimaryBuffer(DWORD flags, DWORD cooperativeLevel);

// A secondary buffer of `size` bytes of silence in a checked PCM format; null when OpenAL has no
// source left or the memory cannot be had (`result` then says which).
IDirectSoundBuffer* NewSecondaryBuffer(DWORD flags, DWORD size, const WAVEFORMATEX& format, HRESULT* result);
