/*
 * Plays sounds through DirectSound on a fixed set of channels, each with a queue whose front
 * request is the sound in its buffer. Play and PlayLoop both go through Enqueue, which starts a
 * request at once when its channel is not playing and otherwise leaves it waiting. Ends are found
 * by polling: Update takes a silent, unpaused channel that still has requests as finished, sends
 * the notice and moves the queue on. Stop and StopLoops cut sounds short without a notice.
 */
#include "platform/sound_system.h"

#include <string>

#include "app/settings.h"
#include "host/win32/file_api.h"
#include "platform/copy_text.h"
#include "platform/names.h"
#include "platform/text_file.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "script/event_queue.h"

SoundSystem* TheSoundSystem = nullptr;

LONG SoundVolumeForLevel(int level) {
  // Settings are read without a range test; a level outside 0 to 10 would give a volume that
  // DirectSound refuses, leaving the sound at full volume.
  if (level <= 0) return DSBVOLUME_MIN;
  if (level >= 10) return DSBVOLUME_MAX;
  // Each level is a step of 250: level 6 gives (6 - 10) * 250 = -1000, or -10 dB, and level 1
  // gives -2250.
  return (level - 10) * 250;
}

SoundSystem::SoundSystem() { TheSoundSystem = this; }

SoundSystem::~SoundSystem() {
  // Channel buffers are stopped and released before the DirectSound object that created them.
  for (SoundChannel& channel : channels) {
    channel.requests.clear();
    if (channel.buffer) channel.buffer->Stop();
    FreeImage(channel);
    ReleaseBuffer(channel);
  }
  if (primary) primary->Release();
  if (directSound) directSound->Release();
  if (TheSoundSystem == this) TheSoundSystem = nullptr;
}

HRESULT SoundSystem::Init(HWND window) {
  HRESULT result = DirectSoundCreate(nullptr, &directSound, nullptr);
  if (FAILED(result)) {
    directSound = nullptr;
    return result;
  }
  result = directSound->SetCooperativeLevel(window, DSSCL_PRIORITY);
  if (SUCCEEDED(result)) {
    DSBUFFERDESC desc = {sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
    result = directSound->CreateSoundBuffer(&desc, &primary, nullptr);
  }
  if (SUCCEEDED(result)) {
    // Stereo 16-bit PCM: 2 channels of 2 bytes make 4 bytes a frame, and 22050 frames a second
    // make 88200 bytes. A refused format does not fail Init.
    WAVEFORMATEX format = {WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    primary->SetFormat(&format);
    result = primary->Play(0, 0, 0);
  }
  if (FAILED(result)) {
    if (primary) primary->Release();
    primary = nullptr;
    directSound->Release();
    directSound = nullptr;
    return result;
  }
  return 0;
}

int SoundSystem::Play(const char* name, int loop, int channel, EventQueue* notifyQueue) {
  return Enqueue(name, loop, channel, notifyQueue, 0);
}

int SoundSystem::PlayLoop(const char* name) { return Enqueue(name, 1, -1, nullptr, 1); }

int SoundSystem::Enqueue(const char* name, int loop, int channel, EventQueue* notifyQueue, int isSceneLoop) {
  if (!name || (!FileExists(name, "dkx") && !FileExists(name, nullptr))) return 0;
  if (channel == -1) {
    // A silent channel that still holds requests is paused or waiting for Update, so it does not
    // count as idle.
    for (int c = 0; c < kSoundChannels && channel == -1; c++)
      if (!IsChannelPlaying(c) && channels[c].requests.empty()) channel = c;
    if (channel == -1) return 0;
  } else if (channel < 0 || channel >= kSoundChannels) {
    return 0;
  }
  SoundChannel& ch = channels[channel];
  SoundRequest& request = ch.requests.emplace_back();
  CopyText(request.name, name);
  request.notifyQueue = notifyQueue;
  request.isSceneLoop = isSceneLoop;
  ch.isMusic = ContainsNoCase(name, "music") ? 1 : 0;
  if (!IsChannelPlaying(channel)) {
    LoadWave(channel, request.name);
    StartChannel(channel, loop);
  }
  return 1;
}

void SoundSystem::Stop(const char* namePart) {
  for (int c = 0; c < kSoundChannels; c++) {
    SoundChannel& ch = channels[c];
    if (ch.requests.empty() || !IsChannelPlaying(c) || !ContainsNoCase(ch.requests.front().name, namePart)) continue;
    // The front request belongs to the sound being cut off, so it goes first; ResetChannel with 0
    // then keeps the requests behind it.
    ch.requests.pop_front();
    if (!ch.requests.empty()) {
      ResetChannel(c, 0);
      LoadWave(c, ch.requests.front().name);
      StartChannel(c, 0);
    } else {
      ResetChannel(c, 1);
    }
    return;
  }
}

void SoundSystem::StopLoops(int all) {
  for (int c = 0; c < kSoundChannels; c++) {
    SoundChannel& ch = channels[c];
    if (ch.requests.empty() || !IsChannelPlaying(c) || !ch.requests.front().isSceneLoop) continue;
    // Stop frees the request, so it gets a copy of the name.
    std::string name = ch.requests.front().name;
    if (all || (TheCurrentScene && !TheCurrentScene->WantsMusic(name.c_str()))) Stop(name.c_str());
  }
}

int SoundSystem::IsPlaying(const char* namePart) {
  for (int c = 0; c < kSoundChannels; c++)
    if (IsChannelPlaying(c) && !channels[c].requests.empty() && ContainsNoCase(channels[c].requests.front().name, namePart))
      return 1;
  return 0;
}

void SoundSystem::Update(float) {
  for (int c = 0; c < kSoundChannels; c++) {
    SoundChannel& ch = channels[c];
    // Pausing stops the buffer, which looks just like a sound that ended; the paused flag keeps
    // Update from completing it.
    if (ch.requests.empty() || IsChannelPlaying(c) || ch.paused) continue;
    if (EventQueue* queue = ch.requests.front().notifyQueue) queue->EventDone("sound");
    // The queue is tested again because handling the notice may have emptied it, and front() needs
    // an element.
    if (ch.requests.empty()) continue;
    if (ch.requests.size() == 1) {
      ResetChannel(c, 1);
    } else {
      ch.requests.pop_front();
      LoadWave(c, ch.requests.front().name);
      StartChannel(c, 0);
    }
  }
}

void SoundSystem::PauseAll() {
  for (SoundChannel& ch : channels) {
    if (!ch.buffer) continue;
    // Stop keeps the play position, so ResumeAll goes on from the same place.
    ch.buffer->Stop();
    ch.paused = 1;
  }
}

void SoundSystem::ResumeAll() {
  for (int c = 0; c < kSoundChannels; c++) {
    SoundChannel& ch = channels[c];
    if (ch.requests.empty() || !ch.buffer) continue;
    // The flags stored by StartChannel are used again, so a looping sound still loops after a
    // pause.
    ch.buffer->Play(0, 0, playFlags[c]);
    ch.paused = 0;
  }
}

void SoundSystem::ApplyVolumes() {
  for (int c = 0; c < kSoundChannels; c++)
    if (channels[c].buffer) ApplyChannelVolume(c);
}

void SoundSystem::ApplyChannelVolume(int channel) {
  SoundChannel& ch = channels[channel];
  if (ch.buffer) ch.buffer->SetVolume(SoundVolumeForLevel(ch.isMusic ? MusicSetting : SoundSetting));
}

// A channel without a buffer, or whose status cannot be read, counts as not playing. A request
// that got no buffer therefore completes at the next Update instead of blocking its queue.
int SoundSystem::IsChannelPlaying(int channel) {
  SoundChannel& ch = channels[channel];
  DWORD status = 0;
  if (!ch.buffer || FAILED(ch.buffer->GetStatus(&status))) return 0;
  return (status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING)) ? 1 : 0;
}

void SoundSystem::StartChannel(int channel, int loop) {
  SoundChannel& ch = channels[channel];
  if (!ch.buffer) return;
  playFlags[channel] = loop ? DSBPLAY_LOOPING : 0;
  ch.buffer->SetCurrentPosition(0);
  ApplyChannelVolume(channel);
  HRESULT result = ch.buffer->Play(0, 0, playFlags[channel]);
  // A lost buffer has lost its samples, so they are written again from the file image before one
  // more try; without that data the sound stays silent.
  if (result == DSERR_BUFFERLOST && ch.data && FillBuffer(channel)) ch.buffer->Play(0, 0, playFlags[channel]);
}

void SoundSystem::ResetChannel(int channel, int clearQueue) {
  SoundChannel& ch = channels[channel];
  if (clearQueue) ch.requests.clear();
  if (ch.buffer) ch.buffer->Stop();
  FreeImage(ch);
  ReleaseBuffer(ch);
  // A leftover paused flag would make Update pass over the channel's next sound.
  ch.paused = 0;
}

void SoundSystem::FreeImage(SoundChannel& channel) {
  if (channel.image) GlobalFree(channel.image);
  channel.image = nullptr;
  channel.imageSize = 0;
  // The samples lie inside the image, so this pointer must not outlive it.
  channel.data = nullptr;
  channel.dataSize = 0;
  channel.format = {};
}

void SoundSystem::ReleaseBuffer(SoundChannel& channel) {
  if (channel.buffer) channel.buffer->Release();
  channel.buffer = nullptr;
}
