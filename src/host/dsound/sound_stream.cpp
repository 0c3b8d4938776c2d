// A streaming voice: one OpenAL source with a queue of buffers, one per Queue call; buffers
// already played are taken back and reused.
#include <AL/alext.h>

#include <vector>

#include "host/dsound/audio_device.h"
#include "host/dsound/pcm_format.h"

namespace {

// More pieces than a video queues ahead of what plays, so the queue's storage never grows.
constexpr std::size_t kPiecesAhead = 64;

// Buffers go round between queued_, which mirrors the source's own queue in the same order, and
// spare_. Reclaim moves played ones over and Queue takes them again, so new ones are made only
// when none is spare.
class SoundStream final : public DirectSoundStream {
 public:
  SoundStream(DWORD rate, WORD channels) {
    // Samples are 16-bit, so mono at 22050 has 2 bytes per frame and 44100 bytes per second.
    format_ = {WAVE_FORMAT_PCM, channels, rate, rate * channels * 2u, static_cast<WORD>(channels * 2), 16, 0};
  }

  bool Create() {
    ClearAlError();
    alGenSources(1, &source_);
    if (alGetError() != AL_NO_ERROR) {
      source_ = 0;
      return false;
    }
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source_, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcei(source_, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    queued_.reserve(kPiecesAhead);
    spare_.reserve(kPiecesAhead);
    return true;
  }

  ~SoundStream() {
    if (source_) {
      // The source is stopped and emptied first, since buffers still in its queue cannot be
      // deleted.
      alSourceStop(source_);
      alSourcei(source_, AL_BUFFER, 0);
      alDeleteSources(1, &source_);
    }
    for (const Piece& piece : queued_) alDeleteBuffers(1, &piece.buffer);
    if (!spare_.empty()) alDeleteBuffers(static_cast<ALsizei>(spare_.size()), spare_.data());
  }

  // There is no reference count: the first call ends the stream. The device goes last, as the
  // destructor still needs OpenAL.
  ULONG Release() override {
    delete this;
    ReleaseAudioDevice();
    return 0;
  }

  // Copies the samples, so the caller may reuse its memory on return. Nothing is queued when this
  // fails, and 0 frames are accepted without effect.
  HRESULT Queue(const SHORT* samples, DWORD frames) override {
    if (!samples) return DSERR_INVALIDPARAM;
    if (frames == 0) return DS_OK;
    const bool wasPlaying = State() == AL_PLAYING;
    // Played buffers must leave before a source that ran dry is started again, because it starts
    // at the front of its queue and would repeat them.
    Reclaim();
    ALuint buffer = 0;
    if (!spare_.empty()) {
      buffer = spare_.back();
      spare_.pop_back();
    } else {
      ClearAlError();
      alGenBuffers(1, &buffer);
      if (alGetError() != AL_NO_ERROR) return DSERR_OUTOFMEMORY;
    }
    const DWORD bytes = frames * format_.nBlockAlign;
    ToStereo16(reinterpret_cast<const BYTE*>(samples), bytes, format_, pcm_);
    alBufferData(buffer, AL_FORMAT_STEREO16, pcm_.data(), static_cast<ALsizei>(pcm_.size() * sizeof(SHORT)),
                 static_cast<ALsizei>(format_.nSamplesPerSec));
    alSourceQueueBuffers(source_, 1, &buffer);
    queued_.push_back({buffer, frames});
    // Starts the first piece, or goes on after the queue ran dry. While paused, pieces only pile
    // up until Resume.
    if (!wasPlaying && !paused_) alSourcePlay(source_);
    return DS_OK;
  }

  // Frames not yet heard. The offset counts from the oldest buffer still queued, so two pieces of
  // 1000 frames with the offset at 300 leave 1700.
  DWORD QueuedFrames() override {
    Reclaim();
    DWORD total = 0;
    for (const Piece& piece : queued_) total += piece.frames;
    ALint state = State();
    if (state != AL_PLAYING && state != AL_PAUSED) return total;
    ALint offset = 0;
    alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
    if (offset < 0) offset = 0;
    return static_cast<DWORD>(offset) >= total ? 0 : total - static_cast<DWORD>(offset);
  }

  HRESULT SetGain(float gain) override {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(gain >= 0.0f && gain <= 1.0f)) return DSERR_INVALIDPARAM;
    alSourcef(source_, AL_GAIN, gain);
    return DS_OK;
  }

  HRESULT Pause() override {
    // Kept apart from the source's state, since a source with nothing to play cannot be paused,
    // yet later pieces must not start it.
    paused_ = true;
    if (State() == AL_PLAYING) alSourcePause(source_);
    return DS_OK;
  }

  HRESULT Resume() override {
    paused_ = false;
    Reclaim();
    if (State() != AL_PLAYING && !queued_.empty()) alSourcePlay(source_);
    return DS_OK;
  }

  // Drops what is queued, heard or not, and keeps the buffers for reuse. A paused stream stays
  // paused.
  HRESULT Flush() override {
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    for (const Piece& piece : queued_) spare_.push_back(piece.buffer);
    queued_.clear();
    return DS_OK;
  }

 private:
  struct Piece {
    ALuint buffer;
    DWORD frames;
  };

  ALint State() {
    ALint state = AL_INITIAL;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state;
  }

  // Takes back the buffers that have played. A source that ran dry has played them all.
  void Reclaim() {
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    // The source hands buffers back oldest first, so each one matches the front of queued_.
    while (processed-- > 0 && !queued_.empty()) {
      ALuint buffer = 0;
      alSourceUnqueueBuffers(source_, 1, &buffer);
      spare_.push_back(buffer);
      queued_.erase(queued_.begin());
    }
  }

  WAVEFORMATEX format_;
  ALuint source_ = 0;
  // A few pieces at a time, oldest first; vectors keep their storage, so a stream fed every frame
  // allocates nothing.
  std::vector<Piece> queued_;
  std::vector<ALuint> spare_;
  std::vector<SHORT> pcm_;
  bool paused_ = false;
};

}  // namespace

HRESULT DirectSoundCreateStream(IDirectSound* directSound, DWORD rate, WORD channels, DirectSoundStream** stream) {
  if (!stream) return DSERR_INVALIDPARAM;
  *stream = nullptr;
  if (!directSound || (channels != 1 && channels != 2) || rate < 100 || rate > 200000) return DSERR_INVALIDPARAM;
  HRESULT result = AcquireAudioDevice();
  if (FAILED(result)) return result;
  auto* voice = new SoundStream(rate, channels);
  if (!voice->Create()) {
    // Release also gives back the device reference taken above.
    voice->Release();
    return DSERR_ALLOCATED;
  }
  *stream = voice;
  return DS_OK;
}
