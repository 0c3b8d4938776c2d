// The sound system keeps running under the pause menu and takes the volumes again on activation.
#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "app/settings.h"
#include "app/window.h"
#include "platform/sound_system.h"
#include "recorders.h"
#include "script/event_queue.h"
#include "support/data_files.h"
#include "support/sound_loopback.h"
#include "support/wave_files.h"

namespace {

// Sets both volumes before the sound system starts. The constructor stores the new object in
// TheSoundSystem, which is why the result of new is not kept and TearDown deletes through the
// global.
class SoundSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    UseLoopbackAudio();
    MusicSetting = 10;
    SoundSetting = 10;
    new SoundSystem;
    ASSERT_EQ(TheSoundSystem->Init(nullptr), 0);
  }
  void TearDown() override { delete TheSoundSystem; }

  ScopedDataDir dir_;
};

TEST_F(SoundSlots, AnEndedSoundNotifiesItsQueueWhileTheMenuIsOpen) {
  WriteFileBytes("sounds/click.wav", WaveBytes(1, 16, 22050, 100, 8000));
  CallLog log;
  RecordingPauseMenu menu(log);
  menu.active = 1;
  EventQueue queue;
  queue.AddEvent("sound", "click");
  // Puts the queue by hand into the state of waiting for its current event, which the end of the
  // sound must clear.
  queue.busy = 1;
  queue.current = &queue.pending.front();
  ASSERT_EQ(TheSoundSystem->Play("sounds\\click.wav", 0, -1, &queue), 1);
  RenderSound(400);
  FrameUpdate(0.1f);
  EXPECT_EQ(queue.busy, 0) << "the sound's end was noticed under the menu";
  EXPECT_EQ(log, (CallLog{"P.Update"}));
}

TEST_F(SoundSlots, ActivationReappliesTheVolumes) {
  WriteFileBytes("sounds/music_theme.wav", WaveBytes(1, 16, 22050, 20000, 16384));
  ASSERT_EQ(TheSoundSystem->Play("sounds\\music_theme.wav", 1, -1, nullptr), 1);
  // Measured first, so that the silence at the end cannot come from a sound that never played.
  const float loud = PeakLevel(RenderSound(2000));
  WindowProc(MainWindow, WM_ACTIVATEAPP, FALSE, 0);
  MusicSetting = 0;  // changed while away
  // Assigning the setting does not touch the playing music; this message makes the sound system
  // take the new volume.
  WindowProc(MainWindow, WM_ACTIVATEAPP, TRUE, 0);
  RenderSound(4000);  // the volume glides to its new value
  EXPECT_GT(loud, 0.4f);
  EXPECT_EQ(PeakLevel(RenderSound(1000)), 0.0f);
}

}  // namespace
