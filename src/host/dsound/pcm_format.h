// PCM formats the buffers accept, and their conversion to what the mixer is fed.
#pragma once

#include <cstddef>
#include <vector>

#include "host/dsound/dsound.h"

// DS_OK for PCM of 1 or 2 channels, 8 or 16 bits, a matching block alignment and a rate from
// 100 to 200000 per second; DSERR_BADFORMAT otherwise, DSERR_INVALIDPARAM for null.
HRESULT CheckPcmFormat(const WAVEFORMATEX* format);

// The whole frames of `bytes` in `format` as 16-bit stereo into `out` (whose storage a stream
// keeps from one call to the next): 8-bit samples are unsigned, mono samples go to both sides at
// full level.
void ToStereo16(const BYTE* bytes, DWORD size, const WAVEFORMATEX& format, std::vector<SHORT>& out);
