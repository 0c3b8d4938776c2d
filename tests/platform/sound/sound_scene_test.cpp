/*
 * Runs scenes and scene objects against the sound system and judges the result both by IsPlaying
 * and by the peak of the rendered mix. Enter makes a scene current and then calls UpdateMusic,
 * which starts the loops named in its music rules and stops those the new scene does not want. The
 * scenes live on the test's stack, so the global scene pointer has to be cleared before they go.
 */
#include <cstdio>

#include "scene/location.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "sound_fixture.h"

namespace {

void AddMusic(Scene& scene, const char* file) {
  MusicRule rule;
  std::snprintf(rule.file, sizeof rule.file, "%s", file);
  scene.musicRules.push_back(rule);
}

void Enter(Scene& scene) {
  TheCurrentScene = &scene;
  scene.UpdateMusic();
}

}  // namespace

TEST_F(SoundSystemTest, SceneChangesKeepWantedLoopsAndAMovieStopsThemAll) {
  for (const char* name : {"music_cave", "music_beach", "music_town"})
    WriteFileBytes(std::string("sounds/") + name + ".wav", WaveBytes(1, 16, 22050, 500, 4096));
  Scene cave, beach;
  AddMusic(cave, "sounds\\music_cave.wav");
  AddMusic(cave, "sounds\\music_town.wav");
  // The changed case of the folder still has to match the loop that cave started, or town would
  // play twice.
  AddMusic(beach, "SOUNDS\\music_town.wav");
  AddMusic(beach, "sounds\\music_beach.wav");

  Enter(cave);
  EXPECT_TRUE(sound_->IsPlaying("music_cave"));
  EXPECT_TRUE(sound_->IsPlaying("music_town"));
  RenderSound(250);
  Enter(beach);
  EXPECT_FALSE(sound_->IsPlaying("music_cave"));
  EXPECT_TRUE(sound_->IsPlaying("music_beach"));
  // The loop both scenes want plays on, started once.
  int town = 0;
  for (int c = 0; c < kSoundChannels; c++)
    if (!sound_->Channel(c).requests.empty() && std::string(sound_->Channel(c).requests.front().name) == "sounds\\music_town.wav") town++;
  EXPECT_EQ(town, 1);
  for (int i = 0; i < 8; i++) {
    // Each loop mixes to 4096 / 32768 = 0.125, so two give 0.25; a second music_town would give
    // 0.375.
    EXPECT_FLOAT_EQ(PeakLevel(RenderSound(500)), 0.25f);
    sound_->Update(0.01f);
  }

  EventQueue queue;
  queue.AddEvent("movie", "intro");
  queue.Update(0.01f);
  EXPECT_FALSE(sound_->IsPlaying("music"));
  TheCurrentScene = nullptr;
}

TEST_F(SoundSystemTest, ObjectAmbientLoopFollowsItsVisibility) {
  WriteFileBytes("sounds/fire.wav", WaveBytes(1, 16, 22050, 300, 8192));
  SceneObject fire;
  std::snprintf(fire.ambientSound, sizeof fire.ambientSound, "sounds\\fire.wav");
  fire.ambientSoundMode = 1;
  fire.Show();
  fire.Show();  // already playing: not started twice
  EXPECT_TRUE(sound_->IsPlaying("fire"));
  EXPECT_FLOAT_EQ(PeakLevel(RenderSound(1000)), 0.25f);
  fire.Hide();
  EXPECT_FALSE(sound_->IsPlaying("fire"));
  EXPECT_EQ(PeakLevel(RenderSound(100)), 0.0f);
}
