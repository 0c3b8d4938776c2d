// DirectSound as the game uses it, played through OpenAL Soft.
//
// One device object, a primary buffer that only carries the mixer's format, and secondary buffers
// that each hold a whole PCM sound (8 or 16 bits, mono or stereo, any rate) mixed at their own
// volume. Mono sounds play at full level on both speakers, as DirectSound plays a centred buffer.
//
// The device: DirectSoundCreate opens OpenAL's default output. The environment variable DK4_AUDIO
// changes that: "none" makes every DirectSoundCreate fail (the game then runs silent), "loopback"
// mixes into OpenAL's loopback device, which plays only as far as a test renders it
// (host/dsound/loopback.h).
//
// Videos feed their decoded sound into a DirectSoundStream (end of this file).
#pragma once

#include "host/win32/types.h"

// Result codes.
constexpr HRESULT DS_OK = S_OK;
constexpr HRESULT DSERR_GENERIC = E_FAIL;
constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DSERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DSERR_ALLOCATED = static_cast<HRESULT>(0x8878000Au);
constexpr HRESULT DSERR_CONTROLUNAVAIL = static_cast<HRESULT>(0x8878001Eu);
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
constexpr HRESULT DSERR_PRIOLEVELNEEDED = static_cast<HRESULT>(0x88780046u);
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);
constexpr HRESULT DSERR_BUFFERLOST = static_cast<HRESULT>(0x88780096u);

// Cooperative levels.
constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;
constexpr DWORD DSSCL_EXCLUSIVE = 3;
constexpr DWORD DSSCL_WRITEPRIMARY = 4;

// Buffer capabilities (DSBUFFERDESC::dwFlags).
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr DWORD DSBCAPS_STATIC = 0x00000002;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;

// Play flags, status bits, lock flags.
constexpr DWORD DSBPLAY_LOOPING = 0x00000001;
constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x00000002;
constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;
constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x00000001;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x00000002;

// Volume in hundredths of a decibel; the minimum is silence.
constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;

// Secondary buffer sizes in bytes.
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

constexpr WORD WAVE_FORMAT_PCM = 1;

// Laid out as in a RIFF 'fmt ' chunk (the first 16 bytes), then the size of any extra bytes.
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};

struct DSBUFFERDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;  // 0 for the primary buffer
  DWORD dwReserved;
  WAVEFORMATEX* lpwfxFormat;  // null for the primary buffer
};

// Reference-counted buffer. A new buffer holds one reference; Release at zero destroys it.
class IDirectSoundBuffer {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // Primary buffer only: the mixing format (PCM, 1 or 2 channels, 8 or 16 bits).
  virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
  // Locks `bytes` from `offset`, wrapping to the start: the second part is the wrapped one
  // (null and 0 when nothing wraps). DSBLOCK_ENTIREBUFFER ignores `bytes`.
  virtual HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2,
                       DWORD* bytes2, DWORD flags) = 0;
  // Hands back what Lock gave; the written samples are heard from now on.
  virtual HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) = 0;
  // After DSERR_BUFFERLOST: gives the memory back (its content must be written again).
  virtual HRESULT Restore() = 0;
  // Plays from the current position; DSBPLAY_LOOPING repeats until Stop.
  // The first two arguments are reserved and must be 0.
  virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
  // Stops and keeps the position, so Play continues from there.
  virtual HRESULT Stop() = 0;
  virtual HRESULT SetCurrentPosition(DWORD position) = 0;
  virtual HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) = 0;
  // DSBSTATUS_PLAYING, DSBSTATUS_LOOPING (while playing looped), DSBSTATUS_BUFFERLOST.
  virtual HRESULT GetStatus(DWORD* status) = 0;
  // DSBVOLUME_MIN to DSBVOLUME_MAX; needs DSBCAPS_CTRLVOLUME.
  virtual HRESULT SetVolume(LONG volume) = 0;
  virtual HRESULT GetVolume(LONG* volume) = 0;

 protected:
  virtual ~IDirectSoundBuffer() = default;
};

class IDirectSound {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // Must come before the first CreateSoundBuffer.
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
  // A primary buffer (DSBCAPS_PRIMARYBUFFER, no size, no format) or a silent secondary buffer of
  // dwBufferBytes in the given PCM format. `outer` must be null.
  virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer) = 0;

 protected:
  virtual ~IDirectSound() = default;
};

// `device` must be null (the default device), as must `outer`. DSERR_NODRIVER when no output opens.
HRESULT DirectSoundCreate(const void* device, IDirectSound** directSound, void* outer);

// A voice for sound that arrives piece by piece (a video's track): 16-bit signed interleaved PCM
// of 1 or 2 channels at any rate. Queued samples play in order as soon as they are queued; when the
// queue runs dry the voice falls silent and starts again with the next samples.
class DirectSoundStream {
 public:
  virtual ULONG Release() = 0;
  // Appends `frames` frames (frames x channels samples). DSERR_INVALIDPARAM for a null pointer.
  virtual HRESULT Queue(const SHORT* samples, DWORD frames) = 0;
  // Frames queued and not yet played.
  virtual DWORD QueuedFrames() = 0;
  // Linear gain, 0 (silent) to 1 (full).
  virtual HRESULT SetGain(float gain) = 0;
  // Pause keeps the queued samples; Resume goes on from where Pause left.
  virtual HRESULT Pause() = 0;
  virtual HRESULT Resume() = 0;
  // Drops everything queued.
  virtual HRESULT Flush() = 0;

 protected:
  virtual ~DirectSoundStream() = default;
};

HRESULT DirectSoundCreateStream(IDirectSound* directSound, DWORD rate, WORD channels, DirectSoundStream** stream);
