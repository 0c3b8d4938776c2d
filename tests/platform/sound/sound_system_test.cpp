/*
 * Checks playback by what comes out of the loopback mixer and by the requests left in the
 * channels. Play puts a request in a channel, RenderSound moves the device forward by a number of
 * frames, and Update then finishes ended sounds, notifies their event queues and starts the next
 * request waiting there. The order matters: a sound whose samples have run out still holds its
 * channel until Update.
 */
#include <cstdlib>

#include "host/dsound/loopback.h"
#include "scene/location.h"
#include "scene/scene.h"
#include "sound_fixture.h"

namespace {

constexpr int kHalf = 16384;  // a level that mixes to 0.5 at full volume

// The tone holds one constant level, so a single rendered sample is enough to tell the gain: 16384
// / 32768 = 0.5, and half that level gives 0.25.
void WriteTone(const std::string& path, int frames, int level = kHalf, int rate = 22050) {
  WriteFileBytes(path, WaveBytes(1, 16, rate, frames, level));
}

}  // namespace

TEST(SoundVolume, LevelTable) {
  // Levels 9, 7 and 1 lose 250 hundredths of a decibel for each step below 10, so 7 gives 3 * -250
  // = -750. Level 0 jumps to -10000, silence, instead of -2500, and levels outside 0 to 10 take
  // the nearest end.
  struct Case {
    int level;
    LONG volume;
  } cases[] = {{10, 0}, {9, -250}, {7, -750}, {1, -2250}, {0, -10000}, {11, 0}, {-3, -10000}};
  for (const Case& c : cases) EXPECT_EQ(SoundVolumeForLevel(c.level), c.volume) << c.level;
}

TEST_F(SoundSystemTest, MusicAndSoundFollowTheirSettingInTheMix) {
  WriteTone("sounds/music_beach.wav", 2000);
  WriteTone("sounds/door.wav", 2000);
  struct Case {
    const char* name;
    int* followed;
    int* other;
  } cases[] = {{"sounds\\music_beach.wav", &MusicSetting, &SoundSetting},
               {"sounds\\door.wav", &SoundSetting, &MusicSetting}};
  for (const Case& c : cases) {
    for (int level : {10, 9, 7, 1, 0}) {
      SCOPED_TRACE(testing::Message() << c.name << " at " << level);
      *c.followed = level;
      *c.other = level == 10 ? 3 : 10;
      ASSERT_EQ(sound_->Play(c.name, 0, 4, nullptr), 1);
      std::vector<float> mix = RenderSound(500);
      EXPECT_NEAR(PeakLevel(mix), 0.5f * GainOfLevel(level), 1e-5);
      if (level > 0) {
        EXPECT_GT(PeakLevel(mix), 0.0f);
      }
      // Frees channel 4; otherwise the next round's sound would queue behind this one and stay
      // silent.
      sound_->Stop(c.name);
    }
  }
}

TEST_F(SoundSystemTest, ApplyVolumesTakesChangedSettings) {
  WriteTone("sounds/music_theme.wav", 5000);
  WriteTone("sounds/wind.wav", 5000, kHalf / 2);
  ASSERT_EQ(sound_->Play("sounds\\music_theme.wav", 1, -1, nullptr), 1);
  ASSERT_EQ(sound_->Play("sounds\\wind.wav", 1, -1, nullptr), 1);
  EXPECT_FLOAT_EQ(RenderSound(10)[0], 0.75f);
  MusicSetting = 0;
  SoundSetting = 9;
  EXPECT_FLOAT_EQ(RenderSound(10)[0], 0.75f);  // nothing changes before ApplyVolumes
  sound_->ApplyVolumes();
  // OpenAL glides from the old volume to the new one over about a tenth of a second.
  std::vector<float> mix = RenderSound(3000);
  // Frames are left and right samples in turn, so 2 * 2999 is the left sample of the last frame,
  // 0.136 seconds in and past the glide. The music is silent by then, which leaves the wind's 0.25
  // * 0.75 = 0.1875.
  EXPECT_NEAR(mix[2 * 2999], 0.25f * GainOfLevel(9), 1e-5);
}

TEST_F(SoundSystemTest, QueuedSoundWaitsForTheFirstAndEachNotifiesItsOwnQueue) {
  WriteTone("sounds/first.wav", 1000, kHalf / 2);
  WriteTone("sounds/second.wav", 500, kHalf);
  EventQueue first, second;
  RunSoundEvent(first);
  RunSoundEvent(second);
  ASSERT_EQ(sound_->Play("sounds\\first.wav", 0, 3, &first), 1);
  ASSERT_EQ(sound_->Play("sounds\\second.wav", 1, 3, &second), 1);  // asks to loop: it will not
  EXPECT_EQ(sound_->Channel(3).requests.size(), 2u);

  std::vector<float> mix = RenderSound(999);
  sound_->Update(0.1f);
  EXPECT_TRUE(WaitsForSound(first));
  EXPECT_FALSE(sound_->IsPlaying("second"));
  EXPECT_FLOAT_EQ(mix[2 * 998], 0.25f);

  mix = RenderSound(1);  // the first sound's last sample
  EXPECT_FLOAT_EQ(mix[0], 0.25f);
  EXPECT_TRUE(WaitsForSound(first));
  sound_->Update(0.1f);
  EXPECT_FALSE(WaitsForSound(first));
  EXPECT_TRUE(WaitsForSound(second));
  EXPECT_TRUE(sound_->IsPlaying("second"));

  mix = RenderSound(600);
  EXPECT_FLOAT_EQ(mix[0], 0.5f);
  EXPECT_FLOAT_EQ(mix[2 * 499], 0.5f);
  EXPECT_EQ(mix[2 * 500], 0.0f);
  // Element 1000 is the start of frame 500, so the rest of the mix being silent shows that the
  // second sound did not loop.
  EXPECT_EQ(PeakLevel(std::vector<float>(mix.begin() + 1000, mix.end())), 0.0f);
  EXPECT_TRUE(WaitsForSound(second));
  sound_->Update(0.1f);
  EXPECT_FALSE(WaitsForSound(second));
  EXPECT_TRUE(sound_->Channel(3).requests.empty());
  EXPECT_EQ(sound_->Channel(3).buffer, nullptr);
}

TEST_F(SoundSystemTest, LoopNeverEndsUntilStoppedThenTheNextQueuedStarts) {
  WriteTone("sounds/waves_loop.wav", 300, kHalf / 2);
  WriteTone("sounds/bell.wav", 400, kHalf);
  EventQueue queue;
  RunSoundEvent(queue);
  ASSERT_EQ(sound_->Play("sounds\\waves_loop.wav", 1, 0, &queue), 1);
  ASSERT_EQ(sound_->Play("sounds\\bell.wav", 0, 0, nullptr), 1);
  for (int i = 0; i < 10; i++) {
    EXPECT_FLOAT_EQ(PeakLevel(RenderSound(300)), 0.25f);
    sound_->Update(0.1f);
  }
  EXPECT_TRUE(WaitsForSound(queue));
  EXPECT_FALSE(sound_->IsPlaying("bell"));
  sound_->Stop("WAVES");
  EXPECT_TRUE(WaitsForSound(queue));  // stopping sends no notice
  // Stop starts the next request itself, without waiting for Update.
  EXPECT_TRUE(sound_->IsPlaying("bell"));
  EXPECT_EQ(FramesWhilePlaying("bell"), 400u);
  sound_->Update(0.1f);
  EXPECT_TRUE(sound_->Channel(0).requests.empty());
}

TEST_F(SoundSystemTest, StopTakesOnlyTheFirstMatchingChannel) {
  WriteTone("sounds/door1.wav", 3000);
  WriteTone("sounds/door2.wav", 3000);
  ASSERT_EQ(sound_->Play("sounds\\Door1.wav", 0, -1, nullptr), 1);
  ASSERT_EQ(sound_->Play("sounds\\door2.wav", 0, -1, nullptr), 1);
  EXPECT_TRUE(sound_->IsPlaying("door"));
  EXPECT_FALSE(sound_->IsPlaying("window"));
  sound_->Stop("door");
  EXPECT_FALSE(sound_->IsPlaying("door1"));
  EXPECT_TRUE(sound_->IsPlaying("door2"));
  EXPECT_FLOAT_EQ(RenderSound(1)[0], 0.5f);
}

TEST_F(SoundSystemTest, StopLoopsKeepsTheLoopsTheSceneWants) {
  WriteTone("sounds/music_cave.wav", 400);
  WriteTone("sounds/music_beach.wav", 400);
  WriteTone("sounds/surf.wav", 400);
  ASSERT_EQ(sound_->PlayLoop("sounds\\music_cave.wav"), 1);
  ASSERT_EQ(sound_->PlayLoop("sounds\\music_beach.wav"), 1);
  ASSERT_EQ(sound_->Play("sounds\\surf.wav", 1, -1, nullptr), 1);  // loops, but no scene loop

  Scene scene;
  MusicRule wanted;
  std::snprintf(wanted.file, sizeof wanted.file, "SOUNDS\\MUSIC_BEACH.WAV");
  scene.musicRules.push_back(wanted);
  TheCurrentScene = &scene;
  // With 0, a loop started by PlayLoop survives if a rule of the current scene names its file,
  // even in another case; surf was started by Play and is not considered.
  sound_->StopLoops(0);
  EXPECT_FALSE(sound_->IsPlaying("music_cave"));
  EXPECT_TRUE(sound_->IsPlaying("music_beach"));
  EXPECT_TRUE(sound_->IsPlaying("surf"));

  // A movie stops every scene loop, whatever the scene wants.
  sound_->StopLoops(1);
  EXPECT_FALSE(sound_->IsPlaying("music_beach"));
  EXPECT_TRUE(sound_->IsPlaying("surf"));
  TheCurrentScene = nullptr;
}

TEST_F(SoundSystemTest, StopLoopsWithoutASceneKeepsEveryLoop) {
  WriteTone("sounds/music_cave.wav", 400);
  ASSERT_EQ(sound_->PlayLoop("sounds\\music_cave.wav"), 1);
  // Relies on TheCurrentScene being null, so tests that set it have to clear it again.
  sound_->StopLoops(0);
  EXPECT_TRUE(sound_->IsPlaying("music_cave"));
}

TEST_F(SoundSystemTest, PauseAndResumeContinueFromTheSameSample) {
  WriteFileBytes("sounds/speech.wav", RampWaveBytes(22050, 1000));
  EventQueue queue;
  RunSoundEvent(queue);
  ASSERT_EQ(sound_->Play("sounds\\speech.wav", 0, -1, &queue), 1);
  std::vector<float> mix = RenderSound(300);
  EXPECT_FLOAT_EQ(mix[2 * 299], Mixed(RampSample(299)));
  sound_->PauseAll();
  // 2000 frames exceed the whole file, so the position must stand still during the pause; the ramp
  // then shows that sample 300 follows sample 299.
  EXPECT_EQ(PeakLevel(RenderSound(2000)), 0.0f);
  for (int i = 0; i < 5; i++) sound_->Update(0.1f);
  EXPECT_TRUE(WaitsForSound(queue));  // a paused channel never completes
  sound_->ResumeAll();
  mix = RenderSound(700);
  for (int i = 0; i < 700; i++) ASSERT_FLOAT_EQ(mix[2 * i], Mixed(RampSample(300 + i))) << i;
  sound_->Update(0.1f);
  EXPECT_FALSE(WaitsForSound(queue));
}

TEST_F(SoundSystemTest, ResumeKeepsALoopLooping) {
  WriteTone("sounds/hum.wav", 100);
  ASSERT_EQ(sound_->Play("sounds\\hum.wav", 1, -1, nullptr), 1);
  RenderSound(50);
  sound_->PauseAll();
  sound_->ResumeAll();
  EXPECT_FLOAT_EQ(PeakLevel(RenderSound(1000)), 0.5f);
  // The peak alone would be 0.5 from the 50 samples left in the first pass; still playing after
  // 1000 more frames proves the loop.
  EXPECT_TRUE(sound_->IsPlaying("hum"));
}

TEST_F(SoundSystemTest, TenBusyChannelsRefuseAnEleventh) {
  WriteTone("sounds/tick.wav", 1000, 1000);
  for (int c = 0; c < kSoundChannels; c++) EXPECT_EQ(sound_->Play("sounds\\tick.wav", 0, -1, nullptr), 1) << c;
  for (int c = 0; c < kSoundChannels; c++) EXPECT_EQ(sound_->Channel(c).requests.size(), 1u);
  EXPECT_EQ(sound_->Play("sounds\\tick.wav", 0, -1, nullptr), 0);
  EXPECT_EQ(sound_->PlayLoop("sounds\\tick.wav"), 0);
  // The sum, 10 * 1000 / 32768 = 0.305, stays below full scale and shows that the refused sounds
  // added nothing.
  EXPECT_FLOAT_EQ(RenderSound(1)[0], 10 * Mixed(1000));
  // A channel number outside 0 to 9 is refused, not used.
  EXPECT_EQ(sound_->Play("sounds\\tick.wav", 0, 10, nullptr), 0);
  EXPECT_EQ(sound_->Play("sounds\\tick.wav", 0, -2, nullptr), 0);
  // Once one has ended and been completed, its channel is free again.
  RenderSound(1000);
  sound_->Update(0.1f);
  EXPECT_EQ(sound_->Play("sounds\\tick.wav", 0, -1, nullptr), 1);
  EXPECT_EQ(sound_->Channel(0).requests.size(), 1u);
}

TEST_F(SoundSystemTest, MissingFileIsRefusedBeforeQueueing) {
  EXPECT_EQ(sound_->Play("sounds\\nothing.wav", 0, 2, nullptr), 0);
  EXPECT_EQ(sound_->Play(nullptr, 0, 2, nullptr), 0);
  EXPECT_TRUE(sound_->Channel(2).requests.empty());
}

TEST_F(SoundSystemTest, ConvertedTwinIsPreferred) {
  WriteTone("sounds/gate.wav", 500, kHalf);
  WriteTone("sounds/gate.dkv", 500, kHalf / 2);
  WriteTone("sounds/only.dkv", 500, kHalf / 4);
  // The .wav name is asked for, but the .dkv file gives the level: 8192 / 32768 = 0.25. Further
  // down, only.wav plays although just its .dkv exists.
  ASSERT_EQ(sound_->Play("sounds\\gate.wav", 0, -1, nullptr), 1);
  EXPECT_FLOAT_EQ(RenderSound(1)[0], 0.25f);
  sound_->Stop("gate");
  ASSERT_EQ(sound_->Play("sounds\\only.wav", 0, -1, nullptr), 1);
  EXPECT_FLOAT_EQ(RenderSound(1)[0], 0.125f);
}

TEST_F(SoundSystemTest, ADeletedQueueIsNotNotified) {
  WriteTone("sounds/voice.wav", 300);
  auto* queue = new EventQueue;
  RunSoundEvent(*queue);
  ASSERT_EQ(sound_->Play("sounds\\voice.wav", 0, -1, queue), 1);
  // The first request took channel 0, so naming 0 queues this one behind it; the queue then goes
  // while one sound plays and another waits.
  ASSERT_EQ(sound_->Play("sounds\\voice.wav", 0, 0, queue), 1);
  delete queue;  // a conversation or a character goes with its location
  EXPECT_EQ(FramesWhilePlaying("voice"), 300u);
  sound_->Update(0.1f);
  EXPECT_EQ(FramesWhilePlaying("voice"), 300u);
  sound_->Update(0.1f);
  EXPECT_TRUE(sound_->Channel(0).requests.empty());
}

TEST_F(SoundSystemTest, LostBufferEndsTheSoundAtTheNextUpdate) {
  WriteTone("sounds/long.wav", 20000);
  EventQueue queue;
  RunSoundEvent(queue);
  ASSERT_EQ(sound_->Play("sounds\\long.wav", 0, -1, &queue), 1);
  RenderSound(100);
  DsoundLoseAllBuffers();
  // 19900 frames are left, so it is the lost buffer and not the end of the file that finishes the
  // request and sends the notice.
  sound_->Update(0.1f);
  EXPECT_FALSE(WaitsForSound(queue));
  EXPECT_EQ(PeakLevel(RenderSound(100)), 0.0f);
}

TEST_F(SoundSystemTest, DeletingStopsEverythingAndClearsTheGlobal) {
  WriteTone("sounds/long.wav", 20000);
  ASSERT_EQ(sound_->Play("sounds\\long.wav", 1, -1, nullptr), 1);
  ASSERT_EQ(sound_->Play("sounds\\long.wav", 0, 0, nullptr), 1);
  // Clearing the global matters for TearDown too: it deletes TheSoundSystem, which is then null,
  // so nothing is deleted twice.
  delete sound_;
  EXPECT_EQ(TheSoundSystem, nullptr);
  EXPECT_FALSE(DsoundLoopbackActive());
}

TEST(SoundSystemInit, NoDeviceFailsAndLeavesNothingOpen) {
  ::setenv("DK4_AUDIO", "none", 1);
  SoundSystem* sound = new SoundSystem;
  // The constructor has already set the global, so a failed Init still needs the delete below to
  // clear it.
  EXPECT_EQ(sound->Init(nullptr), DSERR_NODRIVER);
  EXPECT_EQ(sound->GetDirectSound(), nullptr);
  delete sound;
  EXPECT_EQ(TheSoundSystem, nullptr);
}

TEST(SoundSystemInit, OpensTheRealOutputWhenThereIsOne) {
  ::unsetenv("DK4_AUDIO");
  ::setenv("ALSOFT_DRIVERS", "null", 1);
  // The null driver of OpenAL Soft opens without sound hardware, so Init can succeed on a machine
  // that has none.
  SoundSystem sound;
  EXPECT_EQ(sound.Init(nullptr), 0);
  EXPECT_NE(sound.GetDirectSound(), nullptr);
}
