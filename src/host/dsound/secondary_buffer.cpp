// A secondary buffer: the samples live in our memory (what Lock hands out) and are copied, as
// 16-bit stereo, into an OpenAL buffer at every Unlock. One OpenAL source plays it.
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "host/dsound/audio_device.h"
#include "host/dsound/buffers.h"
#include "host/dsound/pcm_format.h"

namespace {

// Volume is in hundredths of a decibel: 0 gives 1, -600 about 0.5 and -2000 gives 0.1. The minimum
// is cut to true silence instead of a tiny gain.
float GainOf(LONG volume) {
  if (volume <= DSBVOLUME_MIN) return 0.0f;
  return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

// OpenAL ends a sound without telling us, so playing_ may be out of date; methods that depend on
// it call Sync first. While a sound plays its position is asked from the source, otherwise
// position_ holds it, in bytes. Writes go to memory_ and are heard only after Upload.
class SecondaryBuffer final : public IDirectSoundBuffer, public LosableBuffer {
 public:
  SecondaryBuffer(DWORD flags, const WAVEFORMATEX& format) : flags_(flags), format_(format) {}

  // May fail halfway: an id that was not made is set back to 0, so the destructor, reached through
  // Release, frees only what exists.
  HRESULT Create(DWORD size) {
    try {
      memory_.assign(size, Silence());
    } catch (const std::bad_alloc&) {
      return DSERR_OUTOFMEMORY;
    }
    // alGetError reports an earlier recorded error until it is read, so an old one left here would
    // look like a failure of the next call.
    ClearAlError();
    alGenSources(1, &source_);
    if (alGetError() != AL_NO_ERROR) {
      source_ = 0;
      return DSERR_ALLOCATED;
    }
    alGenBuffers(1, &alBuffer_);
    if (alGetError() != AL_NO_ERROR) {
      alBuffer_ = 0;
      return DSERR_OUTOFMEMORY;
    }
    // Heard as DirectSound plays a buffer: unpanned, at the listener, straight to the speakers.
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source_, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcei(source_, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    // Gives the source its silent samples, so Play works even before the first Lock.
    Upload();
    return DS_OK;
  }

  ~SecondaryBuffer() {
    if (source_) {
      // The source has to let go of the buffer first, since OpenAL refuses to delete a buffer
      // still attached to a source.
      alSourceStop(source_);
      alSourcei(source_, AL_BUFFER, 0);
      alDeleteSources(1, &source_);
    }
    if (alBuffer_) alDeleteBuffers(1, &alBuffer_);
  }

  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    ULONG left = --references_;
    if (left == 0) {
      // The order matters: off the list first, so that a loss of all buffers cannot reach a dead
      // object, and the device last, because the destructor still makes OpenAL calls.
      UnregisterLosable(this);
      delete this;
      ReleaseAudioDevice();
    }
    return left;
  }

  HRESULT SetFormat(const WAVEFORMATEX*) override { return DSERR_INVALIDCALL; }

  // Hands out pointers straight into memory_, in two parts when the range runs past the end. With
  // 1000 bytes, offset 900 and 300 bytes asked, part 1 is the last 100 bytes and part 2 the first
  // 200.
  HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
               DWORD flags) override {
    if (!part1 || !bytes1) return DSERR_INVALIDPARAM;
    if (lost_) return DSERR_BUFFERLOST;
    const DWORD size = static_cast<DWORD>(memory_.size());
    // The write cursor is taken to be the play position, as GetCurrentPosition reports it too.
    if (flags & DSBLOCK_FROMWRITECURSOR) offset = PlayPosition();
    if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
    // With offset below size the subtraction that follows cannot wrap around, and with bytes at
    // most size the second part never reaches past the first.
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    const DWORD first = std::min(bytes, size - offset);
    const DWORD wrapped = bytes - first;
    if (wrapped > 0 && (!part2 || !bytes2)) return DSERR_INVALIDPARAM;
    *part1 = memory_.data() + offset;
    *bytes1 = first;
    if (part2) *part2 = wrapped > 0 ? memory_.data() : nullptr;
    if (bytes2) *bytes2 = wrapped;
    return DS_OK;
  }

  // The parts are only checked to lie within memory_; the whole buffer is uploaded again, however
  // little was written.
  HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) override {
    if (!Inside(part1, bytes1) || (part2 && !Inside(part2, bytes2))) return DSERR_INVALIDPARAM;
    Upload();
    return DS_OK;
  }

  // Brings back the buffer but not its sound: the samples are silence and it stays stopped at 0
  // until the caller fills and plays it again.
  HRESULT Restore() override {
    if (lost_) {
      lost_ = false;
      std::fill(memory_.begin(), memory_.end(), Silence());
      Upload();
    }
    return DS_OK;
  }

  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override {
    if (reserved != 0 || priority != 0) return DSERR_INVALIDPARAM;
    if (lost_) return DSERR_BUFFERLOST;
    // Without this a sound that had run to its end would still count as playing and would not be
    // started again. For one really playing, Play changes only the looping.
    Sync();
    looping_ = (flags & DSBPLAY_LOOPING) != 0;
    alSourcei(source_, AL_LOOPING, looping_ ? AL_TRUE : AL_FALSE);
    if (!playing_) {
      StartAt(position_);
      playing_ = true;
    }
    return DS_OK;
  }

  HRESULT Stop() override {
    Sync();
    if (playing_) {
      // Must be read before playing_ is cleared, since PlayPosition then answers position_ itself.
      // Pausing rather than stopping lets StartAt resume the source in place.
      position_ = PlayPosition();
      alSourcePause(source_);
      playing_ = false;
    }
    return DS_OK;
  }

  HRESULT SetCurrentPosition(DWORD position) override {
    if (position >= memory_.size()) return DSERR_INVALIDPARAM;
    // Rounds down to a whole frame: at 4 bytes per frame, 10 becomes 8.
    position -= position % format_.nBlockAlign;
    Sync();
    if (playing_)
      alSourcei(source_, AL_SAMPLE_OFFSET, static_cast<ALint>(position / format_.nBlockAlign));
    else
      position_ = position;
    return DS_OK;
  }

  HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override {
    if (!playCursor && !writeCursor) return DSERR_INVALIDPARAM;
    DWORD position = PlayPosition();
    if (playCursor) *playCursor = position;
    if (writeCursor) *writeCursor = position;
    return DS_OK;
  }

  HRESULT GetStatus(DWORD* status) override {
    if (!status) return DSERR_INVALIDPARAM;
    // Polling the status is how a caller sees a sound end, so the source is asked before the flags
    // are built.
    Sync();
    *status = lost_ ? DSBSTATUS_BUFFERLOST : 0;
    if (playing_) *status |= DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0);
    return DS_OK;
  }

  HRESULT SetVolume(LONG volume) override {
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    volume_ = volume;
    alSourcef(source_, AL_GAIN, GainOf(volume));
    return DS_OK;
  }

  HRESULT GetVolume(LONG* volume) override {
    if (!volume) return DSERR_INVALIDPARAM;
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    *volume = volume_;
    return DS_OK;
  }

  // Stops at 0 and overwrites the samples with silence, but keeps the memory and the OpenAL
  // objects, so Restore has nothing to allocate.
  void Lose() override {
    alSourceStop(source_);
    playing_ = false;
    position_ = 0;
    lost_ = true;
    std::fill(memory_.begin(), memory_.end(), Silence());
    Upload();
  }

 private:
  // Unsigned 8-bit samples rest at 128, signed 16-bit ones at 0.
  BYTE Silence() const { return format_.wBitsPerSample == 8 ? 0x80 : 0; }

  bool Inside(const void* part, DWORD bytes) const {
    const BYTE* p = static_cast<const BYTE*>(part);
    const BYTE* begin = memory_.data();
    // The end itself is allowed, with 0 bytes. The length is compared with what is left after p,
    // so no sum can overflow.
    return p >= begin && p <= begin + memory_.size() && bytes <= static_cast<DWORD>(begin + memory_.size() - p);
  }

  // Notices a sound that played to its end: stopped, and its position back at the start.
  void Sync() {
    if (!playing_) return;
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    // Stop clears playing_ when it pauses the source, so a source found not playing here was not
    // paused by it.
    if (state != AL_PLAYING) {
      playing_ = false;
      position_ = 0;
    }
  }

  DWORD PlayPosition() {
    Sync();
    if (!playing_) return position_;
    ALint frame = 0;
    alGetSourcei(source_, AL_SAMPLE_OFFSET, &frame);
    // OpenAL counts frames and DirectSound bytes: frame 300 at 4 bytes per frame is 1200.
    return static_cast<DWORD>(frame) * format_.nBlockAlign;
  }

  // A source must be stopped to change its buffer, so a playing sound is stopped, given the new
  // samples and started again where it was.
  void Upload() {
    const bool wasPlaying = (Sync(), playing_);
    // Both values have to be taken before the source is stopped below, which loses its offset.
    const DWORD position = PlayPosition();
    std::vector<SHORT> pcm;
    ToStereo16(memory_.data(), static_cast<DWORD>(memory_.size()), format_, pcm);
    alSourceStop(source_);
    // OpenAL refuses new data for a buffer that is attached to a source, so it is detached for the
    // copy and attached again after it.
    alSourcei(source_, AL_BUFFER, 0);
    alBufferData(alBuffer_, AL_FORMAT_STEREO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(SHORT)),
                 static_cast<ALsizei>(format_.nSamplesPerSec));
    alSourcei(source_, AL_BUFFER, static_cast<ALint>(alBuffer_));
    if (wasPlaying) StartAt(position);
  }

  // OpenAL fades in a stopped source started at an offset, and DirectSound does not: so a paused
  // source is moved and resumed, any other is started from 0 and then moved, which is a plain jump.
  void StartAt(DWORD position) {
    const ALint frame = static_cast<ALint>(position / format_.nBlockAlign);
    ALint state = AL_INITIAL;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    // Paused is the state Stop leaves. An Upload in between stops the source, and the next Play
    // then takes the other branch with the kept position_.
    if (state == AL_PAUSED) {
      alSourcei(source_, AL_SAMPLE_OFFSET, frame);
      alSourcePlay(source_);
    } else {
      alSourcePlay(source_);
      if (frame > 0) alSourcei(source_, AL_SAMPLE_OFFSET, frame);
    }
  }

  ULONG references_ = 1;
  DWORD flags_;
  WAVEFORMATEX format_;
  std::vector<BYTE> memory_;
  ALuint source_ = 0;
  ALuint alBuffer_ = 0;
  bool playing_ = false;
  bool looping_ = false;
  bool lost_ = false;
  DWORD position_ = 0;  // while not playing
  LONG volume_ = 0;
};

}  // namespace

IDirectSoundBuffer* NewSecondaryBuffer(DWORD flags, DWORD size, const WAVEFORMATEX& format, HRESULT* result) {
  *result = AcquireAudioDevice();
  if (FAILED(*result)) return nullptr;
  auto* buffer = new SecondaryBuffer(flags, format);
  // Registered before Create because Release always unregisters: one Release then undoes a failed
  // creation in full, the device reference included.
  RegisterLosable(buffer);
  *result = buffer->Create(size);
  if (FAILED(*result)) {
    buffer->Release();
    return nullptr;
  }
  return buffer;
}
