/*
 * Feeds sound verbs to an event queue and checks how long their events stay current. The queue's
 * Update starts the event and the sound system's Update later sends the notice that ends a waiting
 * one, so both are called in turn with rendering in between. A sound that loops or cannot play
 * must not hold the queue, which would otherwise wait for a notice that does not come.
 */
#include "sound_fixture.h"

namespace {

// Runs one event on a fresh pass of the queue; true when it is still running afterwards.
bool StillRunsAfterStart(EventQueue& queue, const char* verb, const char* a1, const char* a2 = "") {
  queue.AddEvent(verb, a1, a2);
  queue.Update(0.01f);
  return queue.busy != 0;
}

}  // namespace

TEST_F(SoundSystemTest, SoundVerbsWaitOnlyForASoundThatEnds) {
  WriteFileBytes("sounds/door.wav", WaveBytes(1, 16, 22050, 400, 8192));
  WriteFileBytes("sounds/music_sea.wav", WaveBytes(1, 16, 22050, 400, 4096));
  struct Case {
    const char* verb;
    const char* name;
    const char* option;
    bool waits;
    bool plays;
    bool loops;
  } cases[] = {
      {"sound", "door", "", true, true, false},
      {"SOUND", "door", "", true, true, false},
      {"sound", "door", "loop", false, true, true},
      {"sound", "door", "Loop", false, true, true},
      {"sounda", "door", "", false, true, false},
      {"sounda", "door", "loop", false, true, true},
      {"musica", "music_sea", "", false, true, true},
      {"sound", "missing", "", false, false, false},
      {"sounda", "missing", "loop", false, false, false},
      {"sound", "", "", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.verb << " " << c.name << " " << c.option);
    EventQueue queue;
    EXPECT_EQ(StillRunsAfterStart(queue, c.verb, c.name, c.option), c.waits);
    // An empty part matches every name, so for the row without a name "sounds", the folder in the
    // paths, stands for anything playing.
    EXPECT_EQ(sound_->IsPlaying(c.name[0] ? c.name : "sounds"), c.plays);
    // 400 frames are the whole file: a single play is over here, while a loop goes on.
    RenderSound(400);
    sound_->Update(0.01f);
    EXPECT_EQ(sound_->IsPlaying(c.name[0] ? c.name : "sounds"), c.loops);
    EXPECT_FALSE(queue.busy);  // a waiting "sound" got its notice when the samples ran out
    EXPECT_TRUE(queue.pending.empty());
    while (sound_->IsPlaying("")) sound_->Stop("");
    sound_->Update(0.01f);
  }
}

TEST_F(SoundSystemTest, WaitingSoundCompletesExactlyWhenItsSamplesAreDone) {
  WriteFileBytes("sounds/door.wav", WaveBytes(1, 16, 22050, 400, 8192));
  EventQueue queue;
  queue.AddEvent("sound", "door");
  queue.AddEvent("wait", "5");
  queue.Update(0.01f);
  RenderSound(399);
  sound_->Update(0.01f);
  EXPECT_STREQ(queue.current->verb, "sound");
  RenderSound(1);
  sound_->Update(0.01f);
  // The notice only ends the sound event; "wait" stays pending until the queue's own next Update
  // starts it.
  EXPECT_EQ(queue.busy, 0);
  EXPECT_EQ(queue.pending.size(), 1u);
}

TEST_F(SoundSystemTest, StopVerbDropsTheNamedSound) {
  WriteFileBytes("sounds/engine.wav", WaveBytes(1, 16, 22050, 400, 8192));
  EventQueue queue;
  EXPECT_FALSE(StillRunsAfterStart(queue, "sounda", "engine", "loop"));
  EXPECT_TRUE(sound_->IsPlaying("engine"));
  // The name is matched without regard to case, and the verb completes at once.
  EXPECT_FALSE(StillRunsAfterStart(queue, "stop", "ENGINE"));
  EXPECT_FALSE(sound_->IsPlaying("engine"));
  EXPECT_EQ(PeakLevel(RenderSound(100)), 0.0f);
}

TEST(SoundVerbsSilent, EveryRowCompletesAtOnceWithoutASoundSystem) {
  ScopedDataDir dir;
  WriteFileBytes("sounds/door.wav", WaveBytes(1, 16, 22050, 400, 8192));
  // The silent path is reached only when the fixture tests before it have deleted their sound
  // system.
  ASSERT_EQ(TheSoundSystem, nullptr);
  const char* rows[][3] = {{"sound", "door", ""}, {"sound", "door", "loop"}, {"sounda", "door", ""},
                           {"musica", "door", ""}, {"stop", "door", ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row[0]);
    EventQueue queue;
    EXPECT_FALSE(StillRunsAfterStart(queue, row[0], row[1], row[2]));
    EXPECT_TRUE(queue.pending.empty());
  }
}
