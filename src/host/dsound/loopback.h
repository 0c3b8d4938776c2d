// Test control of the sound device opened with DK4_AUDIO=loopback: nothing plays until a test
// renders, and what is rendered is exactly the mix of every playing buffer and stream.
#pragma once

#include <vector>

#include "host/win32/types.h"

// The loopback mixer's rate: stereo 32-bit float frames at the rate the game sets its primary
// buffer to, so sounds at that rate map one sample to one frame.
constexpr DWORD kLoopbackRate = 22050;

// True while a device object on the loopback device exists.
bool DsoundLoopbackActive();

// Mixes the next `frames` frames and returns them interleaved (left, right); playback positions,
// ends of sounds and stream queues advance by exactly that much. Empty without a loopback device.
std::vector<float> DsoundLoopbackRender(DWORD frames);

// Loses every secondary buffer, as when another program takes the sound card: each stops, its
// samples are gone and Lock and Play answer DSERR_BUFFERLOST until Restore.
void DsoundLoseAllBuffers();
