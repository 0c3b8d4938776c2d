// Every sound of the game (effects, voices, music) on ten channels. Each channel plays the front
// request of its queue; when that sound ends its queue gets the notice "sound" and the next
// request starts. A file whose name holds "music" plays at the music volume, any other at the
// sound volume.
#pragma once

#include <list>

#include "host/dsound/dsound.h"
#include "platform/link.h"

class EventQueue;

struct SoundRequest {
  char name[256] = {};
  Link<EventQueue> notifyQueue;  // receives "sound" when this sound ends
  int isSceneLoop = 0;                // made by PlayLoop: a scene change may stop it
};

struct SoundChannel {
  std::list<SoundRequest> requests;  // front: the sound in the buffer
  IDirectSoundBuffer* buffer = nullptr;
  // While a sound loads: its format, and its samples inside the file image.
  WAVEFORMATEX format = {};
  DWORD dataSize = 0;
  const BYTE* data = nullptr;
  BYTE* image = nullptr;  // the whole file (GlobalAlloc)
  DWORD imageSize = 0;
  int paused = 0;
  int isMusic = 0;  // the request queued last has "music" in its name
};

constexpr int kSoundChannels = 10;

// The buffer volume, in hundredths of a decibel, of a setting level 0 to 10.
LONG SoundVolumeForLevel(int level);

class SoundSystem {
 public:
  SoundSystem();  // stores itself in TheSoundSystem
  virtual ~SoundSystem();

  // 0, or the error of the DirectSound step that failed (nothing is left open then).
  HRESULT Init(HWND window);

  // Queues `name` on `channel` (-1: the lowest idle channel) and starts it when the channel is
  // free; `notifyQueue` gets "sound" when it ends. 0 when the file is missing or no channel is free.
  int Play(const char* name, int loop, int channel, EventQueue* notifyQueue);
  // A looping scene sound on a free channel, marked so that a scene change may stop it.
  int PlayLoop(const char* name);
  // The first playing channel whose sound's name holds namePart drops it (without notice) and
  // goes on with its next request.
  void Stop(const char* namePart);
  // Stops the scene loops: all of them, or those the current scene's music rules no longer want.
  void StopLoops(int all);
  int IsPlaying(const char* namePart);
  // Completes ended sounds and starts the requests behind them; dt is not used.
  void Update(float dt);
  void PauseAll();
  void ResumeAll();
  // Every loaded sound takes the volume of its class again (after a setting changed).
  void ApplyVolumes();

  IDirectSound* GetDirectSound() const { return directSound; }
  const SoundChannel& Channel(int channel) const { return channels[channel]; }

  // Inner steps, one channel at a time.
  int IsChannelPlaying(int channel);
  void LoadWave(int channel, const char* name);
  int ParseWave(int channel);
  int FillBuffer(int channel);
  void StartChannel(int channel, int loop);
  void ApplyChannelVolume(int channel);
  void ResetChannel(int channel, int clearQueue);

  // For the fuzz target and tests: hands `size` bytes (a GlobalAlloc block, now owned by the
  // channel) to the channel as its file image.
  void SetChannelImage(int channel, BYTE* image, DWORD size);

 private:
  void FreeImage(SoundChannel& channel);
  void ReleaseBuffer(SoundChannel& channel);
  int Enqueue(const char* name, int loop, int channel, EventQueue* notifyQueue, int isSceneLoop);

  IDirectSound* directSound = nullptr;
  IDirectSoundBuffer* primary = nullptr;
  SoundChannel channels[kSoundChannels];
  DWORD playFlags[kSoundChannels] = {};
};

extern SoundSystem* TheSoundSystem;  // null when DirectSound could not start: the game is silent
