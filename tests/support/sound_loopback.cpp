/*
 * Switches the process to the loopback sound device, starts the sound system on it and measures
 * the rendered mix. The environment variable is set before Init.
 */
#include "support/sound_loopback.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/settings.h"
#include "host/dsound/loopback.h"
#include "platform/sound_system.h"

void UseLoopbackAudio() { ::setenv("DK4_AUDIO", "loopback", 1); }

bool StartLoopbackSoundSystem() {
  UseLoopbackAudio();
  SoundSetting = 10;
  new SoundSystem;
  return TheSoundSystem->Init(nullptr) == 0;
}

std::vector<float> RenderSound(DWORD frames) { return DsoundLoopbackRender(frames); }

float PeakLevel(const std::vector<float>& mix) {
  float peak = 0.0f;
  for (float v : mix) peak = std::max(peak, std::fabs(v));
  return peak;
}

// Sound in frames 0 to 299 gives 300. Rendering goes in chunks of 256, and `quiet` is checked only
// between them, so the device may advance past the silence found.
DWORD FramesUntilSilent(DWORD limit, DWORD quiet) {
  DWORD heard = 0, silentRun = 0, frame = 0;
  while (frame < limit && silentRun < quiet) {
    std::vector<float> chunk = DsoundLoopbackRender(256);
    if (chunk.empty()) return heard;
    for (DWORD i = 0; i < 256 && frame < limit; i++, frame++) {
      if (chunk[2 * i] != 0.0f || chunk[2 * i + 1] != 0.0f) {
        heard = frame + 1;
        silentRun = 0;
      } else {
        silentRun++;
      }
    }
  }
  return heard;
}
