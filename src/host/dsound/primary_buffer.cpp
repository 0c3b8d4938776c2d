// The primary buffer: OpenAL mixes by itself, so this only keeps the format the game asks for,
// its play state and the master volume. Its samples cannot be written.
#include <cmath>

#include "host/dsound/audio_device.h"
#include "host/dsound/buffers.h"
#include "host/dsound/pcm_format.h"

namespace {

// Its calls change only the fields here, apart from the volume, which goes to OpenAL at once. The
// object holds one reference to the audio device, taken in NewPrimaryBuffer and given back by the
// last Release.
class PrimaryBuffer final : public IDirectSoundBuffer {
 public:
  PrimaryBuffer(DWORD flags, DWORD level) : flags_(flags), level_(level) {
    // 22050 frames of 4 bytes make the 88200 bytes per second.
    format_ = {WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
  }

  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    ULONG left = --references_;
    // After the delete no member may be touched, so the count is returned from a local copy.
    if (left == 0) {
      delete this;
      ReleaseAudioDevice();
    }
    return left;
  }

  HRESULT SetFormat(const WAVEFORMATEX* format) override {
    // The level was copied at creation, so a cooperative level set later does not change this
    // answer.
    if (level_ < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
    HRESULT result = CheckPcmFormat(format);
    if (FAILED(result)) return result;
    format_ = *format;
    return DS_OK;
  }

  HRESULT Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD) override { return DSERR_INVALIDCALL; }
  HRESULT Unlock(void*, DWORD, void*, DWORD) override { return DSERR_INVALIDCALL; }
  HRESULT Restore() override { return DS_OK; }

  HRESULT Play(DWORD reserved, DWORD priority, DWORD) override {
    if (reserved != 0 || priority != 0) return DSERR_INVALIDPARAM;
    playing_ = true;
    return DS_OK;
  }
  HRESULT Stop() override {
    playing_ = false;
    return DS_OK;
  }

  HRESULT SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
  HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override {
    if (!playCursor && !writeCursor) return DSERR_INVALIDPARAM;
    if (playCursor) *playCursor = 0;
    if (writeCursor) *writeCursor = 0;
    return DS_OK;
  }

  // A playing primary buffer is reported as looping whatever flags Play was given, since Play
  // ignores them.
  HRESULT GetStatus(DWORD* status) override {
    if (!status) return DSERR_INVALIDPARAM;
    *status = playing_ ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0;
    return DS_OK;
  }

  HRESULT SetVolume(LONG volume) override {
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    volume_ = volume;
    // The listener's gain scales every source in the context, so this acts on secondary buffers
    // and streams alike. Volume is in hundredths of a decibel: -2000 gives 0.1, 0 gives 1, and the
    // minimum is cut to true silence.
    alListenerf(AL_GAIN, volume <= DSBVOLUME_MIN ? 0.0f : static_cast<float>(std::pow(10.0, volume / 2000.0)));
    return DS_OK;
  }
  HRESULT GetVolume(LONG* volume) override {
    if (!volume) return DSERR_INVALIDPARAM;
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    *volume = volume_;
    return DS_OK;
  }

 private:
  ULONG references_ = 1;
  DWORD flags_;
  DWORD level_;
  WAVEFORMATEX format_;
  bool playing_ = false;
  LONG volume_ = 0;
};

}  // namespace

IDirectSoundBuffer* NewPrimaryBuffer(DWORD flags, DWORD cooperativeLevel) {
  if (FAILED(AcquireAudioDevice())) return nullptr;
  return new PrimaryBuffer(flags, cooperativeLevel);
}
