// The one OpenAL device and context behind every DirectSound object, kept open while any device
// object, buffer or stream still refers to it.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <vector>

#include "host/win32/types.h"

// A buffer that DsoundLoseAllBuffers can take away.
class LosableBuffer {
 public:
  virtual void Lose() = 0;

 protected:
  ~LosableBuffer() = default;
};

struct AudioDevice {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  int references = 0;
  std::vector<LosableBuffer*> buffers;
};

// Opens the device on first use (DSERR_NODRIVER when it cannot) and adds a reference.
HRESULT AcquireAudioDevice();
// Drops a reference; the last one closes the device.
void ReleaseAudioDevice();
// The open device, or null.
AudioDevice* OpenAudioDevice();

void RegisterLosable(LosableBuffer* buffer);
void UnregisterLosable(LosableBuffer* buffer);

// Clears OpenAL's error state, so the next check sees only the calls after it.
inline void ClearAlError() { alGetError(); }
