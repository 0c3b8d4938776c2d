/*
 * Implements the device object on top of the shared audio device. DirectSoundCreate takes one
 * device reference for the object, and the object's last Release gives it back. In between, a
 * cooperative level has to be set before CreateSoundBuffer will check a description and pass it to
 * the maker for its kind.
 */
#include "host/dsound/audio_device.h"
#include "host/dsound/buffers.h"
#include "host/dsound/pcm_format.h"

namespace {

class DirectSound final : public IDirectSound {
 public:
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    // Kept in a local because the member is gone once the object has deleted itself.
    ULONG left = --references_;
    if (left == 0) {
      delete this;
      ReleaseAudioDevice();
    }
    return left;
  }

  HRESULT SetCooperativeLevel(HWND, DWORD level) override {
    if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    level_ = level;
    return DS_OK;
  }

  HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer) override {
    if (!buffer) return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (!desc || desc->dwSize < sizeof(DSBUFFERDESC) || outer) return DSERR_INVALIDPARAM;
    // 0 is no valid level, so it marks one that was never set.
    if (level_ == 0) return DSERR_PRIOLEVELNEEDED;
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
      if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
      *buffer = NewPrimaryBuffer(desc->dwFlags, level_);
      return *buffer ? DS_OK : DSERR_NODRIVER;
    }
    HRESULT result = CheckPcmFormat(desc->lpwfxFormat);
    if (FAILED(result)) return result;
    if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
    *buffer = NewSecondaryBuffer(desc->dwFlags, desc->dwBufferBytes, *desc->lpwfxFormat, &result);
    // Still the success of the format check unless the maker has put an error in it.
    return result;
  }

 private:
  ULONG references_ = 1;
  DWORD level_ = 0;
};

}  // namespace

HRESULT DirectSoundCreate(const void* device, IDirectSound** directSound, void* outer) {
  if (!directSound) return DSERR_INVALIDPARAM;
  *directSound = nullptr;
  if (device || outer) return DSERR_INVALIDPARAM;
  HRESULT result = AcquireAudioDevice();
  if (FAILED(result)) return result;
  *directSound = new DirectSound;
  return DS_OK;
}
