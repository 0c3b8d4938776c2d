/*
 * Holds one OpenAL device and its current context for the whole process behind a reference count.
 * The first AcquireAudioDevice chooses and opens the output, later ones only count, and the last
 * ReleaseAudioDevice closes it. While it is open, buffers can register to be lost together, and in
 * loopback mode the mix is pulled out on request. The pointer, count and list have no lock, so
 * calls must not overlap between threads.
 */
#include "host/dsound/audio_device.h"

#include <AL/alext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/dsound/dsound.h"
#include "host/dsound/loopback.h"

namespace {

AudioDevice* TheAudioDevice = nullptr;

// An unset variable reads as an empty string, so the caller can compare without a null check.
const char* AudioMode() {
  const char* mode = std::getenv("DK4_AUDIO");
  return mode ? mode : "";
}

// Loopback: float output needs no dithering, and without the limiter the output is not delayed,
// so a rendered frame is exactly the sum of the voices at that frame.
ALCdevice* OpenLoopback(ALCcontext** context) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
  auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  if (!openLoopback || !supported) return nullptr;
  ALCdevice* device = openLoopback(nullptr);
  if (!device) return nullptr;
  if (!supported(device, kLoopbackRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    alcCloseDevice(device);
    return nullptr;
  }
  // Pairs of name and value, ended by 0. Stereo float must stay in step with DsoundLoopbackRender,
  // which makes room for two floats a frame.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, static_cast<ALCint>(kLoopbackRate), ALC_HRTF_SOFT, ALC_FALSE,
                               ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
  *context = alcCreateContext(device, attributes);
  // Closing the device here means a null return leaves nothing open for the caller to clean up.
  if (!*context) {
    alcCloseDevice(device);
    return nullptr;
  }
  return device;
}

ALCdevice* OpenOutput(ALCcontext** context) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) return nullptr;
  const ALCint attributes[] = {ALC_HRTF_SOFT, ALC_FALSE, 0};
  *context = alcCreateContext(device, attributes);
  if (!*context) {
    alcCloseDevice(device);
    return nullptr;
  }
  return device;
}

}  // namespace

HRESULT AcquireAudioDevice() {
  // The mode is read only when the device is opened, so changing the variable has no effect until
  // the last reference is gone.
  if (TheAudioDevice) {
    TheAudioDevice->references++;
    return DS_OK;
  }
  const char* mode = AudioMode();
  if (std::strcmp(mode, "none") == 0) return DSERR_NODRIVER;
  // Values other than "none" and "loopback" open the normal output.
  bool loopback = std::strcmp(mode, "loopback") == 0;
  ALCcontext* context = nullptr;
  ALCdevice* device = loopback ? OpenLoopback(&context) : OpenOutput(&context);
  if (!device) return DSERR_NODRIVER;
  if (!alcMakeContextCurrent(context)) {
    alcDestroyContext(context);
    alcCloseDevice(device);
    return DSERR_NODRIVER;
  }
  // Set only after every step has worked; after a failure the pointer is still null and the next
  // call tries again.
  TheAudioDevice = new AudioDevice;
  TheAudioDevice->device = device;
  TheAudioDevice->context = context;
  TheAudioDevice->loopback = loopback;
  TheAudioDevice->references = 1;
  return DS_OK;
}

void ReleaseAudioDevice() {
  if (!TheAudioDevice || --TheAudioDevice->references > 0) return;
  // The order matters: a context should not be current when destroyed, and OpenAL refuses to close
  // a device that still has contexts.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(TheAudioDevice->context);
  alcCloseDevice(TheAudioDevice->device);
  delete TheAudioDevice;
  TheAudioDevice = nullptr;
}

AudioDevice* OpenAudioDevice() { return TheAudioDevice; }

// The list borrows the pointer, so a buffer must unregister before it is destroyed. With no device
// open nothing is recorded.
void RegisterLosable(LosableBuffer* buffer) {
  if (TheAudioDevice) TheAudioDevice->buffers.push_back(buffer);
}

void UnregisterLosable(LosableBuffer* buffer) {
  if (!TheAudioDevice) return;
  auto& list = TheAudioDevice->buffers;
  list.erase(std::remove(list.begin(), list.end(), buffer), list.end());
}

bool DsoundLoopbackActive() { return TheAudioDevice && TheAudioDevice->loopback; }

std::vector<float> DsoundLoopbackRender(DWORD frames) {
  if (!DsoundLoopbackActive()) return {};
  static auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  // If the function is missing, the zeros stay, so the caller still gets frames * 2 samples, all
  // silent.
  if (render && frames > 0) render(TheAudioDevice->device, out.data(), static_cast<ALCsizei>(frames));
  return out;
}

void DsoundLoseAllBuffers() {
  if (!TheAudioDevice) return;
  // Lose must not register or unregister buffers, as that would change the list during the walk.
  for (LosableBuffer* buffer : TheAudioDevice->buffers) buffer->Lose();
}
