// A sound system on the loopback device in a private data folder.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/settings.h"
#include "platform/sound_system.h"
#include "script/event_queue.h"
#include "support/data_files.h"
#include "support/sound_loopback.h"
#include "support/wave_files.h"

class SoundSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseLoopbackAudio();
    MusicSetting = 10;
    SoundSetting = 10;
    sound_ = new SoundSystem;
    ASSERT_EQ(TheSoundSystem, sound_);
    ASSERT_EQ(sound_->Init(nullptr), 0);
  }
  void TearDown() override { delete TheSoundSystem; }

  // Frames rendered one at a time until no channel plays a sound whose name holds `part`.
  DWORD FramesWhilePlaying(const char* part, DWORD limit = 200000) {
    DWORD frames = 0;
    while (frames < limit && sound_->IsPlaying(part)) {
      RenderSound(1);
      frames++;
    }
    return frames;
  }

  ScopedDataDir dir_;
  SoundSystem* sound_ = nullptr;
};

// Puts `queue` in the state of running a "sound" event, waiting for its notice.
inline void RunSoundEvent(EventQueue& queue) {
  queue.AddEvent("sound", "waiting");
  queue.busy = 1;
  queue.current = &queue.pending.front();
}

inline bool WaitsForSound(const EventQueue& queue) { return queue.busy && queue.current; }

// A sample value as the loopback mixer gives it at full volume.
inline float Mixed(int sample) { return static_cast<float>(sample) / 32768.0f; }

inline float GainOfLevel(int level) {
  return level == 0 ? 0.0f : static_cast<float>(std::pow(10.0, SoundVolumeForLevel(level) / 2000.0));
}
