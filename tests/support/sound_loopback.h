// Helpers for tests that listen to the loopback sound device.
#pragma once

#include <vector>

#include "host/win32/types.h"

// Selects the loopback device for every DirectSoundCreate of this process from now on.
void UseLoopbackAudio();

// Makes TheSoundSystem on the loopback device with the sound volume at full; whether it started.
bool StartLoopbackSoundSystem();

// Renders `frames` frames; the left and right channels of frame i are at 2i and 2i+1.
std::vector<float> RenderSound(DWORD frames);

// The largest absolute sample value.
float PeakLevel(const std::vector<float>& mix);

// Frames rendered, counted from now, until the mix is silent for `quiet` frames in a row
// (at most `limit` frames); the number of frames that held sound before the silence.
DWORD FramesUntilSilent(DWORD limit, DWORD quiet = 64);
